// The fast keyword entry shared by the UIContext methods: METH_FASTCALL |
// METH_KEYWORDS functions whose keyword names are matched against interned
// names by pointer (by value only for names that are not interned), so no
// name string is built per call, passed or not.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "bindings/context_handle.h"
#include "context/ui_context.h"

namespace KAVRYN {

// The keywords of one method in signature order; the first ones (one
// unless set otherwise) are required.
class KeywordTable {
public:
    void add(const char* name);
    void setRequired(int count) { required_ = count; }
    int required() const { return required_; }
    int size() const { return static_cast<int>(names_.size()); }
    const char* name(int index) const { return names_[static_cast<std::size_t>(index)]; }
    // The index of keyword `key`, or -1.
    int find(PyObject* key) const;

private:
    std::vector<const char*> names_;
    std::vector<PyObject*> interned_;  // kept for the interpreter's lifetime
    int required_ = 1;
};

// Spreads positional and keyword arguments into one slot per keyword
// (nullptr: not passed); false with TypeError set on a misuse (too many
// positionals, an unknown or repeated keyword, a required one missing).
bool CollectArguments(const KeywordTable& table, const char* method, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames, PyObject** slots);

// Whether a slot holds a value: absent and None both mean "not given".
inline bool Given(PyObject* slot) { return slot != nullptr && slot != Py_None; }

// The context a UIContext method on `self` may declare into, or nullptr
// with RuntimeError set (a stale handle, or a declaration refused now).
UIContext* DeclaringContext(PyObject* self);

// Runs `body`; an exception leaves as the pending Python error (false).
template <class Body>
bool RunConverting(Body&& body) {
    try {
        body();
        return true;
    } catch (pybind11::error_already_set& error) {
        error.restore();
    } catch (pybind11::builtin_exception& error) {
        error.set_error();
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
    }
    return false;
}

// A fast keyword entry: (self, positionals then keyword values, positional count, keyword names).
using FastFunction = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

// Adds `call` to the class as the method `name` with the docstring `doc`;
// `method` and `docStorage` are the caller's statics (the descriptor refers
// to them for the interpreter's lifetime).
void AddFastMethod(pybind11::class_<ContextHandle>& cls, const char* name, FastFunction call, std::string doc,
                   PyMethodDef& method, std::string& docStorage);

// The docstring's first line: "name(self: _reziz.UIContext, first: T, key: T | None = None, ...) -> None".
class SignatureLine {
public:
    SignatureLine(const char* method, const char* first, const char* firstType);
    void required(const char* keyword, const char* type);
    void optional(const char* keyword, const char* type);
    std::string withDoc(const char* doc, const char* returns = "None") const {
        return text_ + ") -> " + returns + "\n\n" + doc;
    }

private:
    std::string text_;
};

}  // namespace KAVRYN
