// The program's one yes/no prompt: a question in the save message balloon with a two-choice
// selection list under it. Its owner opens it, updates it every frame until update answers true,
// asks whether the first choice was taken and renders it from its own render slot. The state is
// global: a second open replaces the question.
#pragma once

#include <cstdint>
#include <string>

class SaveMessageBalloon;
class SimpleMenuCtrl;

class YesNoPrompt {
public:
    // The result of a decided first choice.
    static constexpr int32_t kFirstChoiceResult = 6;
    // The menu kind: the list placed under a speech balloon.
    static constexpr int32_t kMenuKind = 2;
    // The choice group of the choice-text file that holds the two answers.
    static constexpr int32_t kChoiceGroup = 0;
    // Where the balloon sits on a 960 x 540 screen, scaled to the real one.
    static constexpr float kBalloonX = 100.0f, kBalloonY = 80.0f;
    static constexpr float kReferenceWidth = 960.0f, kReferenceHeight = 540.0f;

    // Shows the text of the id, each "<CR>" a line feed. The flag is kept for callers and unused.
    static void open(int32_t textId, int32_t flag);
    // Shows the text with the two choices, the cursor on the second (so an immediate decide does
    // not take the first).
    static void show(const std::string& text, int32_t flag);
    // Steps the menu and the message; true once the prompt has finished (decided or cancelled),
    // which destroys both. True at once, touching nothing, while no prompt is shown.
    static bool update(float dt);
    static bool isFirstChoice();
    static void render();
    static void close();

    static bool isActive();
    // The parts while shown; null otherwise.
    static SimpleMenuCtrl* getMenu();
    static SaveMessageBalloon* getMessage();
    // The text with every "<CR>" a line feed.
    static std::string withLineFeeds(const std::string& text);
};
