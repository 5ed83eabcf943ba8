// A component method of UIContext from a widget's property table.
//
// Each method is a fast keyword entry (fast_call.h). A call runs in this order:
//   1. the context is checked: live (see context_handle.h) and accepting
//      declarations (during a composition pass, on its thread, not inside
//      another declaration);
//   2. every argument is converted: id, the common properties in
//      their order, the widget's required arguments after the id (its
//      Extension), then its own properties in signature order; the first
//      invalid value raises and nothing in the context has been touched;
//   3. an id already declared in this pass raises ValueError; otherwise
//      the node is acquired, the values stored, the Extension's values
//      applied and the node finalized, with no Python code run in between
//      except the release of the node's previous callbacks, during which
//      declarations are refused;
//   4. the Extension's follow-up runs (a scroll area's content), outside the
//      declaration, so it may declare nodes of its own.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <pybind11/pybind11.h>

#include "bindings/context_handle.h"
#include "bindings/fast_call.h"
#include "bindings/props.h"
#include "context/ui_context.h"
#include "widgets/panel.h"

namespace KAVRYN {

// The node's id: a str (or bytes), as for every string property, but a
// wrong type is a TypeError as for any missing or misplaced argument.
std::string ParseId(PyObject* value);

// Records that the method `method` (such as "label") declares nodes of the
// type `typeName`, for the message of RefuseDuplicateId.
void NoteDeclaringMethod(const char* typeName, const char* method);
// Checks the converted values of a widget whose values must satisfy more
// than their type, and raises ValueError when they do not: only the input's
// text (valid UTF-8, since it comes back as a str) so far.
template <class Properties>
void CheckDeclaredValues(const Properties&) {}
struct InputBoxProperties;
void CheckDeclaredValues(const InputBoxProperties& values);

// Raises ValueError naming the id and both methods with their node types:
// `id` was already declared in this pass, and two nodes cannot share an id.
[[noreturn]] void RefuseDuplicateId(const std::string& id, const char* earlierType, const char* typeName,
                                    const char* method);

// A panel declares no properties of its own.
struct NoProperties {
    static constexpr auto Fields() { return std::tuple<>(); }
};

// What a widget takes besides its property table: nothing. An Extension
// names required arguments after the id (kRequired, with their docstring
// types), converts them (Convert, before the context is touched), applies
// them to the built node (Apply, after the table's values) and may follow
// the declaration up (Finish, outside it; a node replaced meanwhile lives
// until the pass ends).
struct NoExtension {
    static constexpr int kRequired = 0;
    static constexpr const char* kKeywords[1] = {nullptr};
    static constexpr const char* kTypeTexts[1] = {nullptr};
    struct Values {};
    static void Convert(Values&, PyObject* const*) {}
    template <class Node, class Builder>
    static void Apply(Node&, Builder&, Values&) {}
    template <class Node>
    static void Finish(UIContext&, Node&, Values&) {}
};

template <class Tuple, class F, std::size_t... I>
void ForEachIndexed(const Tuple& tuple, F&& f, std::index_sequence<I...>) {
    (f(std::integral_constant<std::size_t, I>(), std::get<I>(tuple)), ...);
}
template <class Tuple, class F>
void ForEachIndexed(const Tuple& tuple, F&& f) {
    ForEachIndexed(tuple, std::forward<F>(f), std::make_index_sequence<std::tuple_size<Tuple>::value>());
}

template <class Node, class Properties, class Extension = NoExtension>
class Component {
public:
    // Adds the method `name` to the UIContext class.
    static void Register(pybind11::class_<ContextHandle>& cls, const char* name, const char* doc) {
        name_ = name;
        NoteDeclaringMethod(Node::TypeName, name);
        SignatureLine signature(name, "id", "Id");
        keywords_.add("id");
        for (int i = 0; i < kRequired; ++i) {
            keywords_.add(Extension::kKeywords[i]);
            signature.required(Extension::kKeywords[i], Extension::kTypeTexts[i]);
        }
        keywords_.setRequired(1 + kRequired);
        std::string notes;
        const auto note = [&notes](const char* keyword, const char* typeText) {
            if (const char* text = KeywordNote(keyword, typeText)) notes += std::string(text) + "\n";
        };
        ForEachIndexed(kFields, [&](auto, const auto& field) {
            using Value = typename std::decay_t<decltype(field)>::Value;
            keywords_.add(field.keyword);
            signature.optional(field.keyword, KAVRYN::Convert<Value>::TypeText);
            note(field.keyword, KAVRYN::Convert<Value>::TypeText);
        });
        for (int i = 0; i < kCommonCount; ++i) {
            keywords_.add(kCommonKeywords[i]);
            signature.optional(kCommonKeywords[i], kCommonTypeTexts[i]);
            note(kCommonKeywords[i], kCommonTypeTexts[i]);
        }
        // The keyword notes, then the component's own line.
        AddFastMethod(cls, name, &Call, signature.withDoc((notes + "\n" + doc).c_str()), method_, doc_);
    }

private:
    static constexpr auto kFields = Properties::Fields();
    static constexpr int kRequired = Extension::kRequired;
    static constexpr int kOwnCount = static_cast<int>(std::tuple_size<decltype(kFields)>::value);
    static constexpr int kOwnFirst = 1 + kRequired;
    static constexpr int kCommonFirst = kOwnFirst + kOwnCount;
    static constexpr int kSlotCount = kCommonFirst + kCommonCount;

    static PyObject* Call(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        PyObject* slots[kSlotCount] = {};
        if (!CollectArguments(keywords_, name_, args, PyVectorcall_NARGS(nargs), kwnames, slots)) return nullptr;
        UIContext* context = DeclaringContext(self);
        if (context == nullptr) return nullptr;
        typename Extension::Values extra;
        Node* node = nullptr;
        {
            const UIContext::DeclarationScope scope(*context);
            if (!RunConverting([&] { node = &Declare(*context, slots, extra); })) return nullptr;
        }
        if (!RunConverting([&] { Extension::Finish(*context, *node, extra); })) return nullptr;
        Py_RETURN_NONE;
    }

    static Node& Declare(UIContext& context, PyObject* const* slots, typename Extension::Values& extra) {
        const std::string id = ParseId(slots[0]);
        CommonValues common;
        for (int i = 0; i < kCommonCount; ++i) {
            if (Given(slots[kCommonFirst + i])) common.convert(i, slots[kCommonFirst + i]);
        }
        Extension::Convert(extra, slots + 1);
        Properties values;
        std::uint64_t given = 0;
        ForEachIndexed(kFields, [&](auto index, const auto& field) {
            PyObject* slot = slots[kOwnFirst + index];
            if (!Given(slot)) return;
            using Value = typename std::decay_t<decltype(field)>::Value;
            values.*field.field = KAVRYN::Convert<Value>::From(slot, field.keyword);
            given |= std::uint64_t{1} << index;
        });
        CheckDeclaredValues(values);

        const char* earlierType = nullptr;
        Node* acquired = context.acquireUnique<Node>(id, earlierType);
        if (acquired == nullptr) RefuseDuplicateId(id, earlierType, Node::TypeName, name_);
        Node& node = *acquired;
        typename BuilderOf<Node>::Type builder(&context, node);
        common.applyTo(builder);
        ForEachIndexed(kFields, [&](auto index, const auto& field) {
            if ((given >> index) & 1u) StoreProperty(node, node.*field.field, field.member, std::move(values.*field.field));
        });
        Extension::Apply(node, builder, extra);
        builder.build();
        return node;
    }

    static inline const char* name_ = nullptr;
    static inline KeywordTable keywords_;
    static inline std::string doc_;
    static inline PyMethodDef method_{};
};

}  // namespace KAVRYN
