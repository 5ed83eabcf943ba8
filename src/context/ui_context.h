// The UI context: node registry by id, the composition cycle, the flex layout
// engine, update dispatch, draw order and frame rendering.
//
// One context exists per running application. A composition pass ("build")
// is begin(pageId) -> declarations -> end(); the host then calls update() and,
// when a frame is drawn, render().
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "context/layout_types.h"
#include "context/node.h"
#include "context/scroll_state.h"
#include "renderer/renderer.h"

namespace KAVRYN {

class UIContext {
public:
    struct LayoutState;

    struct LayoutItem {
        UINode* node = nullptr;         // set for a node child
        LayoutState* layout = nullptr;  // set for a nested layout
        LayoutBuildInfo info;
    };

    struct LayoutState {
        FlexDirection direction = FlexDirection::Row;
        LayoutBuildInfo info;
        float gap = 0.0f;
        float paddingLeft = 0.0f, paddingTop = 0.0f, paddingRight = 0.0f, paddingBottom = 0.0f;
        MainAxisAlignment justifyContent = MainAxisAlignment::Start;
        CrossAxisAlignment alignItems = CrossAxisAlignment::Auto;
        std::vector<LayoutItem> items;
    };

    UIContext() = default;
    UIContext(const UIContext&) = delete;
    UIContext& operator=(const UIContext&) = delete;

    // ---- composition cycle and registry ----
    void begin(const std::string& pageId);
    void end();
    bool consumeRecomposeRequest();
    bool wantsContinuousUpdate() const;

    // ---- declaration guard ----
    // Why a declaration may not start now, or nullptr when it may: only
    // between begin() and end(), on the thread that called begin(), and not
    // while another declaration is being applied (code run by a value's
    // conversion or by a released callback would otherwise declare into a
    // node being built, or walk a registry being changed).
    const char* declarationRefusal() const;
    // Marks one declaration in progress for its lifetime (see above).
    class DeclarationScope {
    public:
        explicit DeclarationScope(UIContext& context) : context_(context) { ++context_.openDeclarations; }
        ~DeclarationScope() { --context_.openDeclarations; }
        DeclarationScope(const DeclarationScope&) = delete;
        DeclarationScope& operator=(const DeclarationScope&) = delete;

    private:
        UIContext& context_;
    };
    // Nodes replaced by a node of another type during this pass; they are
    // destroyed when the pass ends, never while a declaration may use them.
    std::size_t retiredNodeCount() const { return retiredNodes.size(); }
    // True when every node pointer the context keeps (orders, pointer
    // targets, layouts, scroll records and their content lists) refers to a
    // node it still owns. Builds with KAVRYN_CHECK_NODE_LIFETIMES check it
    // at the start of every update() and abort when it fails.
    bool holdsOnlyLiveNodes() const;

    // The node of type T for local id `id` in this build, created if needed.
    // T provides `static constexpr const char* TypeName` (its class name) and
    // a constructor taking the full id.
    template <class T>
    T& acquire(const std::string& id);
    // The same for an id not yet declared in this build; for one that was,
    // nullptr, with `earlierType` set to that node's type name and nothing
    // changed.
    template <class T>
    T* acquireUnique(const std::string& id, const char*& earlierType);

    // ---- layout ----
    LayoutState* createLayout(FlexDirection direction);
    void beginLayout(LayoutState* state);
    void endLayout(LayoutState* state);
    void registerLayoutChild(UINode& node, const LayoutBuildInfo& info);
    void finalizeBuild(UINode& node, const LayoutBuildInfo& info);
    RectFrame resolveLayoutFrame(const LayoutState& state) const;
    void resolveLayout(LayoutState& state, const RectFrame& frame);
    float preferredMainSize(const LayoutItem& item, FlexDirection direction) const;
    float resolveMainSize(const LayoutItem& item, FlexDirection direction, float freeSpace, float totalFlex) const;
    float resolveCrossSize(const LayoutItem& item, FlexDirection direction, float availableCross) const;
    RectFrame resolveItemFrame(const LayoutItem& item, FlexDirection direction, float mainPos, float crossPos,
                               float mainSize, float crossSize) const;
    void applyResolvedFrame(UINode& node, const RectFrame& frame);

    // ---- scroll areas (scroll_content.cpp) ----
    // Opens the content layout of the scroll area `node`, whose declaration
    // has just finished; the nodes declared until endScrollContent are its
    // content, laid out from `scroll` inside its viewport.
    LayoutState* beginScrollContent(UINode& node, ScrollState& scroll);
    void endScrollContent(LayoutState* content);
    // The indices [first, last) of `count` equal items `extent` long (plus the
    // content's gap) that show in the innermost open scroll content, which
    // gets the room of the others as empty space; false outside scroll content.
    bool visibleRange(float extent, int count, int& first, int& last);

    // ---- update dispatch, draw order and rendering ----
    void update();
    // Draws a frame: the whole window, or only the region that changed since
    // the last frame when the same nodes are drawn in the same order.
    void render();
    // Draws the visible nodes that touch `area` (all of them when null) into
    // the current target; consecutive cached nodes are composited together.
    void draw(const RectFrame* area = nullptr);
    void ensureDrawOrder();
    std::uint64_t computeDrawOrderSignature() const;

    // ---- keyboard: focus, shortcuts, keys (keyboard_focus.cpp) ----
    // The key and modifiers (input/key_names.h) the application reacts to,
    // reported with the text the key typed; true when it handled the key.
    using KeyHandler = std::function<bool(int key, unsigned modifiers, const std::string& text)>;
    // Declared during a pass and active until the next one: `callback` runs
    // once per press of `key` with exactly `modifiers` held, unless the
    // focused node uses that key itself.
    void addShortcut(int key, unsigned modifiers, std::function<void()> callback);
    // Declared during a pass: the handler of the keys nothing else used.
    void setKeyHandler(KeyHandler handler);
    // Moves the keyboard focus to the node with this full id in the next
    // update (with the focus ring), if it is declared and focusable then.
    void requestFocus(const std::string& fullId);
    // The full id of the node holding the keyboard focus, "" when none.
    const std::string& focusedId() const { return focusId; }
    // Whether the focus ring is shown: the focus came from the keyboard or
    // from code, and no press has happened since.
    bool focusRingShown() const { return focusRing && !focusId.empty(); }
    // True once after a pass whose Escape nothing used: the user asks to close.
    bool takeEscapeClose();

    // ---- read access (tests, diagnostics) ----
    std::string fullId(const std::string& localId) const;
    // The same, written into `out` (keeps its storage); returns `out`.
    const std::string& fullIdInto(std::string& out, const std::string& localId) const;
    UINode* findNode(const std::string& fullId) const;
    // The node a press at (x, y) would reach first: the topmost visible,
    // enabled node there (only popups while one blocks the input below),
    // through the clips of scroll areas; nullptr when there is none.
    UINode* nodeAt(float x, float y) const;
    const std::vector<UINode*>& currentBuildOrder() const { return buildOrder; }
    const std::vector<UINode*>& currentDrawOrder() const { return drawOrder; }
    std::uint64_t currentBuild() const { return buildCounter; }
    std::size_t nodeCount() const { return nodes.size(); }
    bool hasStructureChanged() const { return structureChanged; }
    std::size_t openLayoutCount() const { return layoutStack.size(); }
    // How many times drawOrder has been sorted (it is reused while the build is unchanged).
    std::uint64_t drawOrderSortCount() const { return drawOrderSorts; }

private:
    using NodeMap = std::unordered_map<std::string, std::unique_ptr<UINode>>;
    // acquire() once `key` was looked up in the registry.
    template <class T>
    T& acquireFound(const std::string& key, NodeMap::iterator found);
    // Registers a freshly constructed node under `key`, replacing any node of
    // another type, and prepares it for this build.
    UINode& adoptNode(const std::string& key, std::unique_ptr<UINode> node);
    // Prepares an existing node for its first declaration in this build.
    void redeclare(UINode& node);
    // Removes every plain pointer to the nodes in `gone` (sorted), which are
    // about to be retired: the only place that cleans the registries.
    void forgetNodes(const std::vector<const UINode*>& gone);
    // Aborts with a message when holdsOnlyLiveNodes() fails, in builds with
    // KAVRYN_CHECK_NODE_LIFETIMES; does nothing in others.
    void checkNodeLifetimes() const;
    // Destroys the retired nodes; declarations are refused meanwhile, since
    // releasing their callbacks may run application code.
    void destroyRetiredNodes();

    // Layers touched by changed nodes; invalidated together, lowest first.
    struct LayerMarks {
        bool touched[4] = {};
        void mark(RenderLayer layer);
        bool any() const;
        void invalidate() const;
    };
    // A visible, cached, unblurred node whose paint bounds have no area.
    static bool paintsNothing(const UINode& node);
    // A node that puts pixels on screen when it is drawn.
    static bool showsOnScreen(const UINode& node);
    // Drawn through node->draw() every frame instead of a cached surface.
    static bool drawsLive(const UINode& node);
    // Records the nodes this frame draws and, when the last frame drew the
    // same nodes in the same order over the same background, sets `damage`
    // to what changed (dirty nodes, and nodes that moved or resized: old and
    // new bounds) and returns true.
    bool findDamage(RectFrame& damage);
    // Topmost enabled visible node under the pointer that may take input.
    UINode* findPointerHit() const;

    // ---- keyboard ----
    // Before the nodes' updates: checks the focused node, applies declared
    // and requested focus, moves it on Tab and drops an input's on Escape.
    void dispatchKeysBefore();
    // After them: focus from presses, then shortcuts and the key handler
    // for the keys still unused, then Escape.
    void dispatchKeysAfter(bool framePressed);
    UINode* focusedNode() const;
    void giveFocus(UINode* node, bool ring);
    void dropFocus();
    void moveFocus(bool backwards);
    std::vector<UINode*> tabOrder() const;
    void runShortcutsAndKeyHandler();
    // The ring around the focused node, or an empty frame when none shows.
    RectFrame focusRingFrame() const;
    void drawFocusRing();
    struct Shortcut {
        int key = 0;
        unsigned modifiers = 0;
        std::function<void()> callback;
    };
    std::vector<Shortcut> shortcuts;
    KeyHandler keyHandler;
    std::string focusId;
    std::string requestedFocusId;
    bool focusRing = false;
    bool escapeClose = false;
    bool escapeHeld = false;  // Escape was down in the last update: a repeat asks nothing again
    RectFrame lastRingFrame;

    // ---- scroll areas ----
    // A record whose scroll area was replaced while its content was being
    // declared keeps its content layout (still on the stack) with no node
    // and no scroll state: it is neither laid out nor given the wheel.
    struct ScrollRecord {
        UINode* node = nullptr;
        ScrollState* scroll = nullptr;
        LayoutState* content = nullptr;
        std::size_t firstNode = 0;  // buildOrder index of the first content node
        double trailingSpace = -1.0;  // room after the visible items; < 0: none
        bool inLayout = false;        // the scroll area is an item of a layout
        bool resolved = false;
        // The room of skipped list items the (float) layout does not hold:
        // before the visible items (all of it lies before the viewport) and
        // after them.
        double leadingExcess = 0.0;
        double trailingExcess = 0.0;
    };
    void resolveScrollContentOf(UINode& node);
    void resolveScrollContent(ScrollRecord& record);
    float contentMainExtent(const LayoutState& content) const;
    // Appends an empty item `length` long, at most kLaidOutSpacer of it in
    // the layout; returns the rest.
    double appendSpacer(LayoutState& content, double length);
    // Gives the frame's wheel to the innermost scroll area under the pointer
    // that can still move that way.
    void routeWheel();
    // True (and the node's frame is done) when its scroll areas hide all of it.
    bool clippedAway(UINode& node);
    std::vector<ScrollRecord> scrollRecords;
    std::vector<std::size_t> openScrolls;  // indices into scrollRecords
    ClipShape layoutClip;                  // clip of the nodes being laid out

    std::string pageId;
    std::uint64_t buildCounter = 0;
    NodeMap nodes;
    std::vector<UINode*> buildOrder;
    std::vector<UINode*> drawOrder;
    std::vector<std::unique_ptr<LayoutState>> layoutStates;
    std::vector<LayoutState*> layoutStack;
    std::vector<UINode*> lastPointerTargets;
    bool structureChanged = false;
    bool recomposePending = false;
    std::uint64_t drawOrderSignature = 0;
    bool drawOrderValid = false;
    std::uint64_t drawOrderSorts = 0;
    std::vector<UINode*> pointerTargets;  // scratch of update(), kept to reuse its storage
    // The nodes the last frame drew, with their paint bounds, and its background.
    struct DrawnNode {
        const UINode* node;
        RectFrame bounds;
    };
    std::vector<DrawnNode> lastFrame, thisFrame;
    Color lastBackground{0, 0, 0, 0};
    std::vector<Renderer::CachedSurfaceDraw> surfaceRun;  // scratch of draw()
    // The nodes of the previous build, and the nodes of this build that were
    // not part of it: both change the picture without being dirty.
    std::vector<UINode*> previousBuildOrder;
    std::vector<UINode*> returningNodes;
    std::vector<std::unique_ptr<UINode>> retiredNodes;
    bool composing = false;
    int openDeclarations = 0;
    std::thread::id composingThread;
    std::string keyScratch;  // acquire()'s full id, kept to reuse its storage
};

template <class T>
T& UIContext::acquire(const std::string& id) {
    const std::string& key = fullIdInto(keyScratch, id);
    return acquireFound<T>(key, nodes.find(key));
}

template <class T>
T* UIContext::acquireUnique(const std::string& id, const char*& earlierType) {
    const std::string& key = fullIdInto(keyScratch, id);
    const auto found = nodes.find(key);
    if (found != nodes.end() && found->second->lastSeenBuild == buildCounter) {
        earlierType = found->second->typeName();
        return nullptr;
    }
    return &acquireFound<T>(key, found);
}

template <class T>
T& UIContext::acquireFound(const std::string& key, NodeMap::iterator found) {
    if (found != nodes.end() && std::strcmp(found->second->typeName(), T::TypeName) == 0) {
        UINode& node = *found->second;
        if (node.lastSeenBuild != buildCounter) redeclare(node);
        return static_cast<T&>(node);
    }
    return static_cast<T&>(adoptNode(key, std::make_unique<T>(key)));
}

}  // namespace KAVRYN
