// A widget's own properties, declared once.
//
// Each widget lists its properties in an X-macro, one entry per property:
//
//   #define KAVRYN_LABEL_PROPERTIES(P)         \
//       P(text, "text", std::string, )         \
//       P(fontSize, "font_size", float, 24.0f)
//
// (member name, Python keyword, C++ type, default). From that one list
//   KAVRYN_DECLARE_PROPERTIES(LabelProperties, KAVRYN_LABEL_PROPERTIES)
// makes the struct the node inherits (members with their defaults, and
// Fields(), the table the bindings read keywords and conversions from), and
//   KAVRYN_PROPERTY_SETTERS(KAVRYN_LABEL_PROPERTIES)
// inside the node's Builder makes one setter per property that stores the
// value and folds it into the content signature under the member's name.
// resetDefaults() restores them all with ResetProperties().
#pragma once

#include <functional>
#include <tuple>
#include <utility>

#include "context/node.h"
#include "context/scroll_state.h"
#include "style/types.h"

namespace KAVRYN {

// A colour that replaces a palette colour when set; unset follows the palette.
struct ColorOverride {
    ColorOverride() = default;
    ColorOverride(const Color& color) : set(true), value(color) {}  // NOLINT: implicit, a Color sets it
    Color valueOr(const Color& fallback) const { return set ? value : fallback; }

    bool set = false;
    Color value{0, 0, 0, 0};
};

// A point that takes effect only when declared (a scroll offset: the node's
// own state otherwise).
struct PointOverride {
    PointOverride() = default;
    PointOverride(const ScrollPoint& point) : set(true), value(point) {}  // NOLINT: implicit, a point sets it

    bool set = false;
    ScrollPoint value;
};

// Room inside a container's edges, per side.
struct Insets {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// One property of `Owner`: its member (also its name in the change
// signature) and its Python keyword.
template <class Owner, class T>
struct Property {
    using Value = T;
    const char* member;
    const char* keyword;
    T Owner::*field;
};

// Appearance properties enter the change signature; callbacks do not (a new
// closure every pass must not repaint anything).
template <class T>
void FeedProperty(UINode& node, const char* name, const T& value) {
    node.feedSignature(name, value);
}
template <class... Args>
void FeedProperty(UINode&, const char*, const std::function<void(Args...)>&) {}
inline void FeedProperty(UINode& node, const char* name, const ColorOverride& value) {
    if (value.set) node.feedSignature(name, value.value);
}
// Offsets and insets move what lies inside a container, never its own paint.
inline void FeedProperty(UINode&, const char*, const PointOverride&) {}
inline void FeedProperty(UINode&, const char*, const Insets&) {}

template <class T>
void StoreProperty(UINode& node, T& field, const char* name, T value) {
    field = std::move(value);
    FeedProperty(node, name, field);
}

template <class Properties>
void ResetProperties(Properties& properties) {
    properties = Properties{};
}

}  // namespace KAVRYN

#define KAVRYN_PROPERTY_MEMBER(member, keyword, Type, ...) Type member{__VA_ARGS__};
#define KAVRYN_PROPERTY_FIELD(member, keyword, Type, ...) \
    std::make_tuple(::KAVRYN::Property<Self, Type>{#member, keyword, &Self::member}),
#define KAVRYN_PROPERTY_SETTER(member, keyword, Type, ...)                                   \
    auto& member(Type value) {                                                                \
        ::KAVRYN::StoreProperty(*this->node_, this->node_->member, #member, std::move(value)); \
        return this->self();                                                                  \
    }

#define KAVRYN_DECLARE_PROPERTIES(Name, LIST)                                         \
    struct Name {                                                                     \
        using Self = Name;                                                            \
        LIST(KAVRYN_PROPERTY_MEMBER)                                                  \
        static constexpr auto Fields() { return std::tuple_cat(LIST(KAVRYN_PROPERTY_FIELD) std::tuple<>()); } \
    }

#define KAVRYN_PROPERTY_SETTERS(LIST) LIST(KAVRYN_PROPERTY_SETTER)
