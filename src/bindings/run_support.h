// What run_app and the testing kit's App share: the AppConfig record and the
// adapter that lets the host call a Python compose function.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "bindings/callbacks.h"
#include "bindings/context_handle.h"
#include "host/app.h"
#include "style/types.h"

namespace KAVRYN {

inline constexpr const char* kComposeErrorLine = "PyKAV compose 回调异常:";

// The record behind the Python class AppConfig: the fields of DslAppConfig,
// never validated here (the host decides what odd values mean).
struct PyAppConfig {
    std::string title = "KAV-RYN App";
    int width = 960;
    int height = 640;
    std::string page_id = "app";
    int fps = 0;
    bool dark_title_bar = true;
    bool escape_closes = true;
    pybind11::object on_close = pybind11::none();  // None or a callable

    DslAppConfig toHost() const {
        DslAppConfig dsl;
        dsl.title = title;
        dsl.width = width;
        dsl.height = height;
        dsl.pageId = page_id;
        dsl.fps = fps;
        dsl.darkTitleBar = dark_title_bar;
        dsl.close.escapeCloses = escape_closes;
        if (!on_close.is_none()) dsl.close.onClose = PyCloseCallback(pybind11::reinterpret_borrow<pybind11::function>(on_close));
        return dsl;
    }
};

// Holds one strong reference to the Python compose callable for as long as
// the host keeps the std::function (copies take their own reference), and
// the run's one UIContext object, handed to every pass.
struct ComposeAdapter {
    pybind11::function compose;
    pybind11::object pyContext;
    ContextHandle* handle;

    void operator()(UIContext& context, const RectFrame& frame) const {
        try {
            // The UIContext object refers to the host's context without
            // owning it; the frame is a copy.
            handle->attach(context);
            pybind11::object pyFrame = pybind11::cast(frame, pybind11::return_value_policy::copy);
            compose(pyContext, pyFrame);
        } catch (pybind11::error_already_set& error) {
            ReportPythonError(error, kComposeErrorLine);
        } catch (const std::exception& error) {
            ReportPythonError(error, kComposeErrorLine);
        }
    }
};

}  // namespace KAVRYN
