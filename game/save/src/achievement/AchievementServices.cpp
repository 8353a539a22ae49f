// The goal conditions' services of higher layers.
#include "save/achievement/AchievementServices.h"

AchievementServices& achievementServices() {
    static AchievementServices services;
    return services;
}
