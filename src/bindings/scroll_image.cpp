// The scroll area and image methods of UIContext, and visible_range for
// long lists inside a scroll area.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include <pybind11/pybind11.h>

#include "bindings/bindings.h"
#include "bindings/callbacks.h"
#include "bindings/component.h"
#include "renderer/images.h"
#include "widgets/image_view.h"
#include "widgets/scroll_area.h"

namespace py = pybind11;

namespace KAVRYN {

template <>
struct Convert<ImageFit> {
    static constexpr const char* TypeText = "ImageFit";
    static ImageFit From(py::handle value, const char* key) {
        const std::string name = parse_string(value, key);
        if (name == "contain") return ImageFit::Contain;
        if (name == "cover") return ImageFit::Cover;
        if (name == "fill") return ImageFit::Fill;
        if (name == "none") return ImageFit::None;
        throw py::value_error("fit must be 'contain', 'cover', 'fill' or 'none', got '" + name + "'");
    }
};

namespace {

// ---- scroll ----

// The content callable after the id; once the area is built its content is
// declared inside it, and always closed.
struct ScrollContent {
    static constexpr int kRequired = 1;
    static constexpr const char* kKeywords[1] = {"content"};
    static constexpr const char* kTypeTexts[1] = {"Callback"};
    struct Values {
        PyObject* content = nullptr;  // borrowed: the call's argument outlives the call
    };
    static void Convert(Values& values, PyObject* const* slots) {
        parse_callable(slots[0], "content");
        values.content = slots[0];
    }
    template <class Builder>
    static void Apply(ScrollAreaNode&, Builder&, Values&) {}
    static void Finish(UIContext& context, ScrollAreaNode& node, Values& values) {
        UIContext::LayoutState* layout = context.beginScrollContent(node, node.scroll);
        RunLayoutContent(values.content);
        context.endScrollContent(layout);
    }
};

// ---- image ----

// A buffer is known by the object itself, never by its address: a fresh array
// made in each composition often gets the address (and the pixel address) of
// the one freed before it. Objects that can be weakly referenced (NumPy
// arrays, memoryview, array.array) get a serial number for as long as they
// live; the pixels of other objects are known by a hash of their content.
class BufferSerials {
public:
    // 0 when `object` cannot be weakly referenced.
    std::uint64_t serial(PyObject* object) {
        auto found = records_.find(object);
        if (found != records_.end()) {
            if (PyWeakref_GetObject(found->second.weakref) == object) return found->second.serial;
            forget(found);
        }
        if (records_.size() >= pruneAt_) prune();
        PyObject* weakref = PyWeakref_NewRef(object, nullptr);
        if (weakref == nullptr) {
            PyErr_Clear();
            return 0;
        }
        const std::uint64_t serial = next_++;
        records_.emplace(object, Record{weakref, serial});
        return serial;
    }

private:
    struct Record {
        PyObject* weakref;
        std::uint64_t serial;
    };
    using Records = std::unordered_map<PyObject*, Record>;

    Records::iterator forget(Records::iterator record) {
        Py_DECREF(record->second.weakref);
        return records_.erase(record);
    }
    // Records of objects that died, dropped in batches so that the cost per
    // declared buffer stays constant.
    void prune() {
        for (auto it = records_.begin(); it != records_.end();) {
            it = PyWeakref_GetObject(it->second.weakref) == Py_None ? forget(it) : std::next(it);
        }
        pruneAt_ = std::max<std::size_t>(64, 2 * records_.size());
    }

    Records records_;
    std::size_t pruneAt_ = 64;
    std::uint64_t next_ = 1;
};

// Never destroyed: it holds Python references, which must not be released
// after the interpreter has finished.
BufferSerials& Serials() {
    static BufferSerials* serials = new BufferSerials();
    return *serials;
}

std::uint64_t HashPixels(const PixelView& view) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (int row = 0; row < view.height; ++row) {
        for (int column = 0; column < view.width; ++column) {
            const unsigned char* pixel = view.data + row * view.rowStride + column * view.pixelStride;
            for (int channel = 0; channel < view.channels; ++channel) {
                hash = (hash ^ pixel[channel * view.channelStride]) * 0x100000001b3ull;
            }
        }
    }
    return hash;
}

// The buffer's identity: its serial number, or for an object without weak
// references the hash of its pixels (the top bit tells the two apart).
std::uint64_t BufferIdentity(PyObject* source, const PixelView& view) {
    const std::uint64_t serial = Serials().serial(source);
    if (serial != 0) return serial;
    return HashPixels(view) | (std::uint64_t{1} << 63);
}

bool IsPath(py::handle source) {
    return PyUnicode_Check(source.ptr()) || PyBytes_Check(source.ptr()) || py::hasattr(source, "__fspath__");
}

// The pixels of an object with the buffer protocol, checked: H x W x 3 or 4 uint8.
PixelView ParsePixels(const py::buffer_info& info) {
    if (info.itemsize != 1 || info.format.empty() || info.format.back() != 'B') {
        throw py::type_error("image buffer must hold uint8 pixels, got format '" + info.format + "'");
    }
    if (info.ndim != 3) {
        throw py::value_error("image buffer must have the shape (height, width, 3 or 4), got " +
                              std::to_string(info.ndim) + " dimensions");
    }
    if (info.shape[2] != 3 && info.shape[2] != 4) {
        throw py::value_error("image buffer must have 3 (RGB) or 4 (RGBA) channels, got " +
                              std::to_string(info.shape[2]));
    }
    if (info.shape[0] <= 0 || info.shape[1] <= 0 || info.shape[0] > 16384 || info.shape[1] > 16384) {
        throw py::value_error("image buffer must be 1 to 16384 pixels in each direction, got " +
                              std::to_string(info.shape[0]) + " x " + std::to_string(info.shape[1]));
    }
    PixelView view;
    view.data = static_cast<const unsigned char*>(info.ptr);
    view.height = static_cast<int>(info.shape[0]);
    view.width = static_cast<int>(info.shape[1]);
    view.channels = static_cast<int>(info.shape[2]);
    view.rowStride = info.strides[0];
    view.pixelStride = info.strides[1];
    view.channelStride = info.strides[2];
    return view;
}

// The source after the id: a path, or pixels held (the buffer stays
// exported) until the node has taken them.
struct ImageSource {
    static constexpr int kRequired = 1;
    static constexpr const char* kKeywords[1] = {"source"};
    static constexpr const char* kTypeTexts[1] = {"ImageSource"};
    struct Values {
        std::string path;
        py::buffer_info buffer;
        PixelView view;
        std::uint64_t identity = 0;
    };
    static void Convert(Values& values, PyObject* const* slots) {
        const py::handle source = slots[0];
        if (IsPath(source)) {
            const py::object path = py::module_::import("os").attr("fsdecode")(source);
            values.path = parse_string(path, "source");
            // As open() does: a C path would end at the NUL and name another file.
            if (values.path.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
            return;
        }
        if (!PyObject_CheckBuffer(source.ptr())) {
            throw py::type_error("image source must be a file path or an object with the buffer protocol "
                                 "(height x width x 3 or 4 uint8), got " +
                                 std::string(Py_TYPE(source.ptr())->tp_name));
        }
        values.buffer = py::reinterpret_borrow<py::buffer>(source).request();
        values.view = ParsePixels(values.buffer);
        values.identity = BufferIdentity(source.ptr(), values.view);
    }
    static void Apply(ImageViewNode&, ImageViewNode::Builder& builder, Values& values) {
        if (values.view.data == nullptr) {
            builder.path(values.path);
        } else {
            builder.pixels(values.view, values.identity);
        }
    }
    static void Finish(UIContext&, ImageViewNode&, Values&) {}
};

// ---- visible_range ----

// visible_range(item_extent, count) as a fast entry: the context's own
// checks first, then both values converted and checked.
class VisibleRangeMethod {
public:
    static void Register(py::class_<ContextHandle>& cls) {
        SignatureLine signature(kName, "item_extent", "float");
        signature.required("count", "int");
        keywords_.add("item_extent");
        keywords_.add("count");
        keywords_.setRequired(2);
        AddFastMethod(cls, kName, &Call,
                      signature.withDoc("当前滚动内容中可见的条目序号 range(first, last), 其余条目的空间自动保留", "range"),
                      method_, doc_);
    }

private:
    static constexpr const char* kName = "visible_range";

    static PyObject* Call(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        PyObject* slots[2] = {};
        if (!CollectArguments(keywords_, kName, args, PyVectorcall_NARGS(nargs), kwnames, slots)) return nullptr;
        UIContext* context = DeclaringContext(self);
        if (context == nullptr) return nullptr;
        PyObject* result = nullptr;
        RunConverting([&] { result = Range(*context, slots).release().ptr(); });
        return result;
    }

    static py::object Range(UIContext& context, PyObject* const* slots) {
        const float length = parse_float(slots[0], "item_extent");
        const int items = parse_int(slots[1], "count");
        if (!(length >= 0.0f)) throw py::value_error("visible_range: item_extent must be a number >= 0");
        if (items < 0) throw py::value_error("visible_range: count must be >= 0");
        int first = 0, last = 0;
        if (!context.visibleRange(length, items, first, last)) {
            throw std::runtime_error("visible_range is only available inside the content of ctx.scroll");
        }
        PyObject* range = PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyRange_Type), "ii", first, last);
        if (range == nullptr) throw py::error_already_set();
        return py::reinterpret_steal<py::object>(range);
    }

    static inline KeywordTable keywords_;
    static inline std::string doc_;
    static inline PyMethodDef method_{};
};

}  // namespace

void bind_pictures(py::module_& m) {
    m.def(
        "set_picture_budget",
        [](long long bytes) {
            if (bytes < 0) throw py::value_error("set_picture_budget: bytes must be >= 0, got " + std::to_string(bytes));
            Renderer::SetPictureBudget(static_cast<std::size_t>(bytes));
        },
        py::arg("bytes"),
        "Sets how many bytes of decoded pictures (image files, SVG rasters and pixel buffers, as GPU textures\n"
        "with their mipmaps, SVG rasters without) are kept for reuse; 256 MiB by default.\n\n"
        "bytes: the budget, >= 0. When pictures hold more, the least recently shown are dropped and read\n"
        "again when next shown. Pictures declared or drawn in the current or the previous frame are never\n"
        "dropped, so one frame may exceed the budget by what it shows.");
    m.def(
        "picture_budget", [] { return static_cast<long long>(Renderer::PictureBudget()); },
        "The byte budget of decoded pictures set by set_picture_budget (256 MiB by default).");
}

void bind_scroll_image(py::class_<ContextHandle>& cls) {
    Component<ScrollAreaNode, ScrollAreaProperties, ScrollContent>::Register(
        cls, "scroll", "创建滚动区域: content 声明其内容 (默认按列排布), 超出视口的部分被裁剪并可滚动");
    VisibleRangeMethod::Register(cls);
    Component<ImageViewNode, ImageViewProperties, ImageSource>::Register(
        cls, "image", "创建图片组件: source 为文件路径或 H x W x 3/4 uint8 缓冲区");
}

}  // namespace KAVRYN
