/*
 * Helpers for the UIContext methods that take CPython's fast keyword call convention. A method
 * describes its keywords in a KeywordTable, and CollectArguments spreads the call's positionals
 * and keywords into one slot per keyword. DeclaringContext turns `self` into a live UIContext that
 * currently accepts declarations. AddFastMethod installs the C function on the pybind11 class as a
 * method descriptor, and SignatureLine builds the first line of its docstring. The argument
 * helpers report failure as a pending Python error with a false or nullptr return; only
 * AddFastMethod throws.
 */
#include "bindings/fast_call.h"

#include <utility>

namespace py = pybind11;

namespace KAVRYN {

void KeywordTable::add(const char* name) {
    names_.push_back(name);
    // The new reference from interning is kept and never released, so the pointer comparison in
    // find stays valid.
    interned_.push_back(PyUnicode_InternFromString(name));
}

// Keyword names written at call sites are interned, so the pointer pass normally hits. The value
// pass catches equal strings that are not the interned object.
int KeywordTable::find(PyObject* key) const {
    for (int i = 0; i < size(); ++i) {
        if (interned_[static_cast<std::size_t>(i)] == key) return i;
    }
    for (int i = 0; i < size(); ++i) {
        if (PyUnicode_Compare(interned_[static_cast<std::size_t>(i)], key) == 0) return i;
    }
    // Drops any error a comparison may have left pending, so -1 means only "no such keyword".
    PyErr_Clear();
    return -1;
}

// The caller must pass table.size() slots, all nullptr. The duplicate and missing checks read
// nullptr as "not passed". Example: keywords (text, size, font), f("hi", font="x") fills slots 0
// and 2 and leaves slot 1 nullptr.
bool CollectArguments(const KeywordTable& table, const char* method, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames, PyObject** slots) {
    if (nargs > table.size()) {
        PyErr_Format(PyExc_TypeError, "%s() takes at most %d arguments (%zd given)", method, table.size(), nargs);
        return false;
    }
    for (Py_ssize_t i = 0; i < nargs; ++i) slots[i] = args[i];
    // In this convention the keyword values follow the positionals in args, so the value of
    // keyword k is args[nargs + k].
    const Py_ssize_t keywordCount = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; k < keywordCount; ++k) {
        PyObject* key = PyTuple_GET_ITEM(kwnames, k);
        const int index = table.find(key);
        if (index < 0) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", method, key);
            return false;
        }
        // The slot was already filled, by a positional or an earlier keyword.
        if (slots[index] != nullptr) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", method, table.name(index));
            return false;
        }
        slots[index] = args[nargs + k];
    }
    // Required keywords form a prefix of the table, so only the first required() slots are
    // checked.
    for (int i = 0; i < table.required(); ++i) {
        if (slots[i] == nullptr) {
            PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s'", method, table.name(i));
            return false;
        }
    }
    return true;
}

UIContext* DeclaringContext(PyObject* self) {
    UIContext* context = nullptr;
    // The cast throws if `self` is not a ContextHandle, and get() throws for a stale run.
    // RunConverting turns either into the pending Python error.
    const bool live = RunConverting([&] { context = &py::handle(self).cast<const ContextHandle&>().get(); });
    if (!live) return nullptr;
    if (const char* refusal = context->declarationRefusal()) {
        PyErr_SetString(PyExc_RuntimeError, refusal);
        return nullptr;
    }
    return context;
}

void AddFastMethod(py::class_<ContextHandle>& cls, const char* name, FastFunction call, std::string doc,
                   PyMethodDef& method, std::string& docStorage) {
    // ml_doc keeps this c_str pointer, so docStorage is filled first and must outlive the
    // descriptor.
    docStorage = std::move(doc);
    // The cast passes through void (*)() because the fast signature differs from PyCFunction's.
    method = PyMethodDef{name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(call)),
                         METH_FASTCALL | METH_KEYWORDS, docStorage.c_str()};
    // The descriptor binds the function to the type, so `self` arrives as the instance. The new
    // reference is stolen into the attribute.
    PyObject* descriptor = PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(cls.ptr()), &method);
    if (descriptor == nullptr) throw py::error_already_set();
    py::setattr(cls, method.ml_name, py::reinterpret_steal<py::object>(descriptor));
}

// The text is left open. For example, SignatureLine("label", "text", "str") followed by
// optional("font", "str") and withDoc("D") gives "label(self: _reziz.UIContext, text: str, font:
// str | None = None) -> None", a blank line, then D.
SignatureLine::SignatureLine(const char* method, const char* first, const char* firstType)
    : text_(std::string(method) + "(self: _reziz.UIContext, " + first + ": " + firstType) {}

void SignatureLine::required(const char* keyword, const char* type) {
    text_.append(", ").append(keyword).append(": ").append(type);
}

void SignatureLine::optional(const char* keyword, const char* type) {
    text_.append(", ").append(keyword).append(": ").append(type).append(" | None = None");
}

}  // namespace KAVRYN
