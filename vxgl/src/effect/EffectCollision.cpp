// The particle manager table, the collision handler and its responses, and the process-wide
// callback records.
#include "vxgl/effect/EffectCollision.h"

#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "vxgl/collision/CollisionObject.h"
#include "vxgl/effect/EffectCollisionSystem.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/spatial/CollisionBroadPhase.h"

namespace vxgl {

namespace {

using effectwords::loadFloat;

// Carries a particle collision from a found pair to the change in the particle. onPair asks the
// node's scene for a contact test, and onContact applies the response that the node selects. Both
// reach the node through the particle's table index, and both hold the table's busy count while
// they use it, which is what waitIdle watches. Particles and nodes are raw byte records read at
// offsets, where a negative offset means the attribute is absent. bindEffectCollisionCallbacks
// connects the callbacks and hands them the table.
EffectPairBinder g_pairBinder;
EffectQueryBinder g_queryBinder;
CEffectCollisionHandler g_handler;
S_EFFECT_PATTERN_RECORD g_patternRecords[kEffectPatternRecordCount] = {};
std::atomic<CEffectParticleManagerTable*> g_table{nullptr};
std::atomic<bool (*)()> g_quitCheck{nullptr};

constexpr float kCollisionEpsilon = 1.1920929e-5f;

// Has to stay three packed floats, since load3 and store3 copy it as 12 raw bytes.
struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }

Vec3 load3(const uint8_t* at) {
    Vec3 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
void store3(uint8_t* at, Vec3 v) { std::memcpy(at, &v, sizeof v); }
Matrix4 loadMatrix(const uint8_t* at) {
    Matrix4 m;
    std::memcpy(m.raw(), at, 64);
    return m;
}

// Row vector times the 3 x 3 part.
Vec3 times(Vec3 v, const Matrix4& m) {
    return {v.x * m.at(0, 0) + v.y * m.at(1, 0) + v.z * m.at(2, 0), v.x * m.at(0, 1) + v.y * m.at(1, 1) + v.z * m.at(2, 1),
            v.x * m.at(0, 2) + v.y * m.at(1, 2) + v.z * m.at(2, 2)};
}

uint16_t stateWord(const uint8_t* particle) {
    uint16_t word;
    std::memcpy(&word, particle + kParticleStateWord, 2);
    return word;
}
void setStateWord(uint8_t* particle, uint16_t word) { std::memcpy(particle + kParticleStateWord, &word, 2); }

// Shifts the record and the collision object by the same amount, each from its own position, so
// any distance between the two is kept. Without a position attribute neither moves.
void moveParticle(uint8_t* particle, const S_EFFECT_PHYSICS_LAYOUT& layout, CCollisionObject* self, Vec3 by) {
    if (layout.position < 0)
        return;
    const Vec3 moved = load3(particle + layout.position) + by;
    store3(particle + layout.position, moved);
    if (self != nullptr) {
        CollVector position;
        self->getPosition(position);
        const float to[4] = {position.x() + by.x, position.y() + by.y, position.z() + by.z, position.w()};
        if (CEffectCollisionSystem* system = CEffectCollisionSystem::instance())
            system->setObjectPosition(self, to);
        else
            self->setPosition(CollVector(to[0], to[1], to[2], to[3]));
    }
}

// The particle's object of a pair: A when A carries the particle flag, else B.
bool particleIsA(CCollisionObject* a) { return a != nullptr && (a->getFlagBits() & kEffectParticleFlag) != 0; }

} // namespace

S_EFFECT_PHYSICS_LAYOUT effectPhysicsLayout(const uint8_t* node) {
    S_EFFECT_PHYSICS_LAYOUT layout;
    layout.position = attributeOffset(node, 6);
    layout.velocity = attributeOffset(node, 10);
    layout.angularVelocity = attributeOffset(node, 11);
    layout.orientation = attributeOffset(node, 7);
    layout.rotation = attributeOffset(node, 8);
    layout.inertia = attributeOffset(node, 16);
    layout.mass = attributeOffset(node, 28);
    layout.restitution = attributeOffset(node, 40);
    layout.friction = attributeOffset(node, 41);
    return layout;
}

EffectCollisionCallback nodeCollisionCallback(const uint8_t* node) {
    EffectCollisionCallback callback;
    std::memcpy(&callback, node + kElementCollisionCallback, sizeof callback);
    return callback;
}

// --- The table ---

CEffectParticleManagerTable* CEffectParticleManagerTable::acquire(IMemoryAllocator* allocator) {
    CEffectParticleManagerTable* table = g_table.load(std::memory_order_acquire);
    if (table == nullptr) {
        void* memory = nullptr;
        if (allocator != nullptr) {
            S_ALLOC_TAG tag;
            tag.category = 9;
            memory = allocator->allocateZero(sizeof(CEffectParticleManagerTable), tag);
        } else {
            memory = ::operator new(sizeof(CEffectParticleManagerTable), std::nothrow);
        }
        if (memory == nullptr)
            return nullptr;
        // The table is built in place because its memory has two possible sources. It is given the
        // allocator so that destroySelf can return the memory to the right one.
        table = new (memory) CEffectParticleManagerTable(allocator);
        g_table.store(table, std::memory_order_release);
    }
    // Every successful call adds a reference, the creating call included.
    table->addRef();
    return table;
}

CEffectParticleManagerTable* CEffectParticleManagerTable::current() { return g_table.load(std::memory_order_acquire); }

void CEffectParticleManagerTable::destroySelf() {
    CEffectParticleManagerTable* self = this;
    // Clears the global pointer only if it still names this table. The local copy is needed
    // because a failed exchange overwrites its first argument.
    g_table.compare_exchange_strong(self, nullptr);
    // Read before the destructor runs, as the member may not be used afterwards.
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectParticleManagerTable();
    if (allocator != nullptr)
        allocator->free(this);
    else
        ::operator delete(this);
}

uint32_t CEffectParticleManagerTable::registerNode(uint8_t* node) {
    const uint32_t found = findNode(node);
    if (found != kNoSlot)
        return found;
    for (uint32_t i = 0; i < kSlots; ++i) {
        uint8_t* expected = nullptr;
        // The exchange lets one thread alone claim a free slot; a loser goes on to the next.
        // expected is set anew in each round because a failed exchange stores the slot's content
        // in it.
        if (m_nodes[i].compare_exchange_strong(expected, node, std::memory_order_acq_rel))
            return i;
    }
    return kNoSlot;
}

void CEffectParticleManagerTable::unregisterNode(const uint8_t* node) {
    if (node == nullptr)
        return;
    const uint32_t index = findNode(node);
    if (index != kNoSlot)
        m_nodes[index].store(nullptr, std::memory_order_release);
}

uint32_t CEffectParticleManagerTable::findNode(const uint8_t* node) const {
    if (node == nullptr)
        return kNoSlot;
    for (uint32_t i = 0; i < kSlots; ++i)
        if (m_nodes[i].load(std::memory_order_acquire) == node)
            return i;
    return kNoSlot;
}

// The index may come straight from a particle's byte, so a value beyond the table gives null.
uint8_t* CEffectParticleManagerTable::nodeAt(uint32_t index) const {
    return index < kSlots ? m_nodes[index].load(std::memory_order_acquire) : nullptr;
}

uint8_t* CEffectParticleManagerTable::nodeOfParticle(const uint8_t* particle) const {
    return particle != nullptr ? nodeAt(nodeIndexOfParticle(particle)) : nullptr;
}

uint32_t CEffectParticleManagerTable::nodeIndexOfParticle(const uint8_t* particle) { return particle[kParticleTableIndex]; }

void CEffectParticleManagerTable::enterBusy() { m_busy.fetch_add(1, std::memory_order_acq_rel); }
void CEffectParticleManagerTable::leaveBusy() { m_busy.fetch_sub(1, std::memory_order_acq_rel); }

// Returns when the busy count reaches zero or the quit check says so, so a return alone does not
// prove that the table is idle. It does not stop new callbacks from entering either.
void CEffectParticleManagerTable::waitIdle() const {
    while (m_busy.load(std::memory_order_acquire) > 0) {
        bool (*check)() = g_quitCheck.load(std::memory_order_acquire);
        if (check != nullptr && check())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(0));
    }
}

void CEffectParticleManagerTable::setQuitCheck(bool (*check)()) { g_quitCheck.store(check, std::memory_order_release); }

// --- The responses ---

void pushParticleOut(uint8_t* particle, const S_EFFECT_PHYSICS_LAYOUT& layout, CCollisionObject* self,
                     const float own[4], const float other[4]) {
    // Brings the particle's contact point onto the other body's: own (0, 1, 0) and other (0, 1.2,
    // 0) move it up by 0.2. The velocity is left alone.
    const Vec3 by{other[0] - own[0], other[1] - own[1], other[2] - own[2]};
    moveParticle(particle, layout, self, by);
    setStateWord(particle, uint16_t(stateWord(particle) | kParticlePushedOut));
}

void applyRigidResponse(uint8_t* particle, const S_EFFECT_PHYSICS_LAYOUT& layout, CCollisionObject* self,
                        const float own[4], const float other[4], const float normal[3]) {
    // Both are read further down without another test, so a particle lacking either gets no
    // response.
    if (layout.restitution < 0 || layout.friction < 0)
        return;
    const bool hasVelocity = layout.velocity >= 0;
    const bool hasMass = layout.mass >= 0;
    const bool hasSpin = layout.angularVelocity >= 0;
    const bool hasInertia = layout.orientation >= 0 && layout.rotation >= 0 && layout.inertia >= 0;

    const Vec3 c{own[0], own[1], own[2]};
    Vec3 centre;
    if (self != nullptr) {
        CollVector at;
        self->getPosition(at);
        centre = {at.x(), at.y(), at.z()};
    } else if (layout.position >= 0) {
        centre = load3(particle + layout.position);
    }
    const Vec3 r = c - centre;
    Vec3 d = Vec3{other[0], other[1], other[2]} - c;
    // Coinciding points give no direction, so the contact normal stands in for it. It is a
    // direction only, which is why the particle is not moved in that case.
    const bool coincide = length(d) <= kCollisionEpsilon;
    if (coincide)
        d = Vec3{normal[0], normal[1], normal[2]};

    Vec3 v = hasVelocity ? load3(particle + layout.velocity) : Vec3{};
    // A particle already leaving along d is neither moved nor slowed: d (0, 0.1, 0) and v (0, 2,
    // 0) give 0.2 and return. Spin is not considered here.
    if (hasVelocity && dot(v, d) > 0.0f)
        return;
    if (!coincide)
        moveParticle(particle, layout, self, d);
    const float dLength = length(d);
    if (dLength <= 0.0f)
        return;
    const Vec3 n = d * (1.0f / dLength);

    Vec3 w = hasSpin ? load3(particle + layout.angularVelocity) : Vec3{};
    const Vec3 u = v + cross(w, r);
    const float mass = hasMass ? loadFloat(particle + layout.mass) : 0.0f;
    // k is the inverse mass felt at the contact. It stays 0 for an absent or zero mass, and a k of
    // 0 later means no impulse.
    float k = hasMass && mass != 0.0f ? 1.0f / mass : 0.0f;

    Matrix4 inertia = Matrix4::identity();
    Matrix4 inverse = Matrix4::identity();
    if (hasInertia) {
        const Vec3 moments = load3(particle + layout.inertia);
        Matrix4 scaled = loadMatrix(particle + layout.rotation);
        for (int row = 0; row < 3; ++row) {
            scaled.at(row, 0) *= moments.x;
            scaled.at(row, 1) *= moments.y;
            scaled.at(row, 2) *= moments.z;
        }
        Matrix4::multiply(&inertia, loadMatrix(particle + layout.orientation), scaled);
        Matrix4::inverse3x3(&inverse, inertia);
        // Adds the share of the spin, which is zero when the contact lies straight along the
        // normal from the centre.
        k += dot(n, cross(times(cross(r, n), inverse), r));
    }

    float jn = 0.0f;
    if (k != 0.0f) {
        const float e = loadFloat(particle + layout.restitution);
        // Example without inertia: mass 2 gives k = 0.5; with u = (0, -3, 0), e = 0.5 and n = (0,
        // 1, 0) the factor is -3 and jn is 9. Dividing by the mass changes the speed from -3 to
        // 1.5, half of it returned.
        const Vec3 impulse = u * (-(1.0f + e) / k);
        jn = dot(n, impulse);
    }
    // For a unit n this is the part of u along the surface; a negligible one becomes zero instead
    // of being normalised.
    Vec3 t = cross(cross(n, u), n);
    const float tLength = length(t);
    t = tLength > kCollisionEpsilon ? t * (1.0f / tLength) : Vec3{};
    const float mu = loadFloat(particle + layout.friction);

    Vec3 torque;
    // Compares normal speed times friction with sliding speed. At normal speed 4 and friction 0.5
    // the limit is 2, so sliding at 1.5 sticks and at 3 slides.
    if (std::fabs(dot(n, u)) * mu >= std::fabs(dot(t, u))) {
        // Sticking: the spin is damped and turned into rolling.
        if (hasVelocity && hasMass && hasSpin && hasInertia) {
            const Vec3 momentum = times(w, inertia);
            Vec3 turn1;
            if (length(w) > kCollisionEpsilon) {
                const float l = length(momentum);
                // With positive mass s lies between -1 and 0, so adding turn1 shrinks the spin
                // without reversing it. A contact at the centre gives 0 and no damping.
                const float s = l / (length(cross(w, r)) * mass + l) - 1.0f;
                turn1 = w * s;
            }
            Vec3 axis = cross(n, v);
            Vec3 turn2;
            // The rolling axis is at right angles to the normal and the motion. A particle moving
            // straight along the normal has none and gains no rolling spin.
            if (length(axis) > kCollisionEpsilon) {
                axis = axis * (1.0f / length(axis));
                const float q = length(v - n * dot(v, n));
                turn2 = axis * (q * mass / (length(cross(axis, r)) * mass + length(times(axis, inertia))));
            }
            w = w + turn1 + turn2;
            v = v + cross(turn1, r) + cross(turn2, r);
        }
        if (hasVelocity && hasMass && mass != 0.0f)
            v = v + n * (jn / mass);
        torque = cross(r, n * jn);
    } else {
        // Friction acts against the sliding direction with half of mu * jn: mu 0.4 and jn 10 give
        // 2.
        const Vec3 impulse = n * jn - t * (0.5f * mu * jn);
        if (hasVelocity && hasMass && mass != 0.0f)
            v = v + impulse * (1.0f / mass);
        torque = cross(r, impulse);
    }
    if (hasSpin && hasInertia)
        w = w + times(torque, inverse);
    if (hasVelocity)
        store3(particle + layout.velocity, v);
    if (hasSpin)
        store3(particle + layout.angularVelocity, w);
}

// --- The handler ---

uint64_t CEffectCollisionHandler::onPair(CCollisionBpPair* pair, CEffectParticleManagerTable* table) {
    if (pair == nullptr || table == nullptr)
        return 0;
    CCollisionObject* object = particleIsA(pair->a) ? pair->a : pair->b;
    if (object == nullptr)
        return 0;
    // Entered before the node is looked up, so a thread in waitIdle sees the use that follows.
    // There is no return before leaveBusy, which keeps the count balanced.
    table->enterBusy();
    auto* particle = static_cast<uint8_t*>(object->getUserPointer());
    if (uint8_t* node = table->nodeOfParticle(particle)) {
        // The node's scene is its collision handler word; it queues a contact test of the pair.
        if (auto* scene = static_cast<IEffectCollisionScene*>(loadPointer(node + kElementCollisionHandler)))
            scene->requestUpdate(S_EFFECT_PAIR_REQUEST{pair->a, pair->b, 0, CCollisionBroadPhase::kStateContact});
    }
    table->leaveBusy();
    return 0;
}

uint64_t CEffectCollisionHandler::onContact(S_CE_BNP_INPUT* pair, S_CE_BNP_OUTPUT* contact,
                                            CEffectParticleManagerTable* table) {
    // 1 is also the answer when there is nothing to do; 0 is kept for a response value the switch
    // does not know.
    if (pair == nullptr || contact == nullptr || contact->hit == 0)
        return 1;
    if (table == nullptr)
        return 1;
    const bool isA = particleIsA(pair->a);
    CCollisionObject* self = isA ? pair->a : pair->b;
    if (self == nullptr)
        return 1;
    table->enterBusy();
    uint64_t answer = 1;
    auto* particle = static_cast<uint8_t*>(self->getUserPointer());
    // The node's slot may have been freed since the pair was found: then there is nothing to do.
    uint8_t* node = table->nodeOfParticle(particle);
    if (node != nullptr) {
        const uint32_t response = effectElementOps(elementKind(node)).getCollisionGroup(node);
        // From here on own belongs to the particle, whichever side of the pair it is on. The
        // normal is turned to match: (0, 1, 0) stays for B and becomes (0, -1, 0) for A.
        const float* own = reinterpret_cast<const float*>(isA ? &contact->pointA : &contact->pointB);
        const float* other = reinterpret_cast<const float*>(isA ? &contact->pointB : &contact->pointA);
        const float normal[3] = {isA ? -contact->normal[0] : contact->normal[0],
                                 isA ? -contact->normal[1] : contact->normal[1],
                                 isA ? -contact->normal[2] : contact->normal[2]};
        switch (response) {
        case EFFECT_RESPONSE_NONE:
            break;
        case EFFECT_RESPONSE_KILL:
            // Clears the whole word, including the pushed-out bit.
            setStateWord(particle, 0);
            break;
        case EFFECT_RESPONSE_RIGID:
            applyRigidResponse(particle, effectPhysicsLayout(node), self, own, other, normal);
            break;
        case EFFECT_RESPONSE_PUSH_OUT:
            pushParticleOut(particle, effectPhysicsLayout(node), self, own, other);
            break;
        default:
            answer = 0;
            break;
        }
        // Runs after the response, so the callback sees the particle already changed, even one
        // just killed.
        if (answer != 0)
            if (EffectCollisionCallback callback = nodeCollisionCallback(node))
                callback(node, particle, pair, contact);
    }
    table->leaveBusy();
    return answer;
}

EffectPairBinder& effectPairBinder() { return g_pairBinder; }
EffectQueryBinder& effectQueryBinder() { return g_queryBinder; }

// A null table unbinds both callbacks and clears their table arguments.
void bindEffectCollisionCallbacks(CEffectParticleManagerTable* table) {
    CEffectCollisionHandler* handler = table != nullptr ? &g_handler : nullptr;
    g_pairBinder.bind(handler, table != nullptr ? &CEffectCollisionHandler::onPair : nullptr);
    g_queryBinder.bind(handler, table != nullptr ? &CEffectCollisionHandler::onContact : nullptr);
    void* tablePointer = table;
    // The slot numbers are the zero-based places of the table parameter: 1 in onPair, 2 in
    // onContact. Changing either signature means changing its slot here.
    std::memcpy(g_pairBinder.argumentSlot(1).address, &tablePointer, sizeof tablePointer);
    std::memcpy(g_queryBinder.argumentSlot(2).address, &tablePointer, sizeof tablePointer);
}

S_EFFECT_PATTERN_RECORD* effectPatternRecords() { return g_patternRecords; }

} // namespace vxgl
