// The scroll area and image methods of UIContext, and visible_range for
// long lists inside a scroll area.
#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include "bindings/bindings.h"
#include "bindings/callbacks.h"
#include "bindings/common_params.h"
#include "bindings/context_handle.h"
#include "bindings/props.h"
#include "context/ui_context.h"
#include "widgets/image_view.h"
#include "widgets/scroll_area.h"

namespace py = pybind11;

namespace KAVRYN {
namespace {

py::arg_v Optional(const char* name) { return py::arg(name) = py::none(); }

// f((x, y))
struct PyOffsetCallback : PyCallbackBase {
    using PyCallbackBase::PyCallbackBase;
    void operator()(float x, float y) const {
        GuardedCall([&] { callable(py::make_tuple(static_cast<double>(x), static_cast<double>(y))); });
    }
};

// ---- scroll ----

void apply_scroll_props(ScrollAreaNode::Builder& builder, const py::object& direction, const py::object& offset,
                        const py::object& gap, const py::object& padding, const py::object& on_scroll) {
    if (!direction.is_none()) builder.direction(direction.cast<FlexDirection>());
    if (!offset.is_none()) {
        const auto xy = parse_float_pair(offset);
        builder.offset(xy.first, xy.second);
    }
    if (!gap.is_none()) builder.gap(parse_float(gap));
    if (!padding.is_none()) {
        const Sides s = parse_sides(padding, "padding");
        builder.padding(s.left, s.top, s.right, s.bottom);
    }
    if (!on_scroll.is_none()) builder.onScroll(PyOffsetCallback(AsCallable(on_scroll)));
}

// Declares the area, then its content; an exception inside `content` is
// reported like a layout's, and the content is always closed.
void py_scroll(UIContext& ctx, const std::string& id, const py::function& content, const py::object& direction,
               const py::object& offset, const py::object& gap, const py::object& padding,
               const py::object& on_scroll, KAVRYN_COMMON_PARAMS) {
    ScrollAreaNode& node = ctx.acquire<ScrollAreaNode>(id);
    ScrollAreaNode::Builder builder(&ctx, node);
    apply_common_props(builder, KAVRYN_COMMON_ARGS);
    apply_scroll_props(builder, direction, offset, gap, padding, on_scroll);
    builder.build();

    UIContext::LayoutState* layout = ctx.beginScrollContent(node, node.scroll);
    try {
        content();
    } catch (py::error_already_set& error) {
        ReportPythonError(error, "PyKAV 布局 content 回调异常:");
    }
    ctx.endScrollContent(layout);
}

py::object py_visible_range(const ContextHandle& handle, const py::object& extent, const py::object& count) {
    UIContext& ctx = handle.get();
    const float length = parse_float(extent);
    const int items = parse_int(count);
    if (!(length >= 0.0f)) throw py::value_error("visible_range: item_extent must be a number >= 0");
    if (items < 0) throw py::value_error("visible_range: count must be >= 0");
    int first = 0, last = 0;
    if (!ctx.visibleRange(length, items, first, last)) {
        throw std::runtime_error("visible_range is only available inside the content of ctx.scroll");
    }
    return py::module_::import("builtins").attr("range")(first, last);
}

// ---- image ----

ImageFit parse_fit(const py::object& value) {
    const std::string name = parse_string(value);
    if (name == "contain") return ImageFit::Contain;
    if (name == "cover") return ImageFit::Cover;
    if (name == "fill") return ImageFit::Fill;
    if (name == "none") return ImageFit::None;
    throw py::value_error("fit must be 'contain', 'cover', 'fill' or 'none', got '" + name + "'");
}

bool IsPath(const py::object& source) {
    return py::isinstance<py::str>(source) || py::isinstance<py::bytes>(source) || py::hasattr(source, "__fspath__");
}

// The pixels of an object with the buffer protocol, checked: H x W x 3 or 4 uint8.
PixelView parse_pixels(const py::object& source, py::buffer_info& info) {
    info = py::reinterpret_borrow<py::buffer>(source).request();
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

void apply_source(ImageViewNode::Builder& builder, const py::object& source, std::uint64_t version) {
    if (IsPath(source)) {
        const py::object path = py::module_::import("os").attr("fsdecode")(source);
        builder.path(path.cast<std::string>());
        return;
    }
    if (!PyObject_CheckBuffer(source.ptr())) {
        throw py::type_error("image source must be a file path or an object with the buffer protocol "
                             "(height x width x 3 or 4 uint8), got " +
                             std::string(py::str(py::type::of(source).attr("__name__"))));
    }
    py::buffer_info info;
    const PixelView view = parse_pixels(source, info);
    // The buffer's identity: the object and where its pixels live.
    const auto identity = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(source.ptr())) ^
                          (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(info.ptr)) << 1);
    builder.pixels(view, identity, version);
}

void py_image(UIContext& ctx, const std::string& id, const py::object& source, const py::object& fit,
              const py::object& version, KAVRYN_COMMON_PARAMS) {
    ImageViewNode& node = ctx.acquire<ImageViewNode>(id);
    ImageViewNode::Builder builder(&ctx, node);
    apply_common_props(builder, KAVRYN_COMMON_ARGS);
    if (!fit.is_none()) builder.fit(parse_fit(fit));
    const std::uint64_t declaredVersion = version.is_none() ? 0 : static_cast<std::uint64_t>(parse_int(version));
    apply_source(builder, source, declaredVersion);
    builder.build();
}

}  // namespace

void bind_scroll_image(py::class_<ContextHandle>& cls) {
    cls.def("scroll", OnLiveContext(&py_scroll),
            "创建滚动区域: content 声明其内容 (默认按列排布), 超出视口的部分被裁剪并可滚动",
            py::arg("id"), py::arg("content"), Optional("direction"), Optional("offset"), Optional("gap"),
            Optional("padding"), Optional("on_scroll"), KAVRYN_COMMON_PY_ARGS);
    cls.def("visible_range", &py_visible_range,
            "当前滚动内容中可见的条目序号 range(first, last), 其余条目的空间自动保留",
            py::arg("item_extent"), py::arg("count"));
    cls.def("image", OnLiveContext(&py_image), "创建图片组件: source 为文件路径或 H x W x 3/4 uint8 缓冲区",
            py::arg("id"), py::arg("source"), Optional("fit"), Optional("version"), KAVRYN_COMMON_PY_ARGS);
}

}  // namespace KAVRYN
