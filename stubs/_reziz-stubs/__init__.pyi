"""Type stub of the _reziz extension module (PEP 561 stub-only package)."""

from enum import Enum
import os
from typing import Callable, Iterable, Literal, Tuple, Union, final

from . import testing as testing

# ---- value aliases used by the keyword signatures ---------------------------
Pair = Tuple[float, float]
ColorLike = Union["Color", Tuple[float, float, float], Tuple[float, float, float, float]]
Sides = Union[float, Tuple[float, float], Tuple[float, float, float, float]]
Border = Tuple[float, ColorLike]
Shadow = Union[Tuple[float, float, ColorLike], Tuple[float, float, float, ColorLike]]
Callback = Callable[[], object]
BoolCallback = Callable[[bool], object]
FloatCallback = Callable[[float], object]
IntCallback = Callable[[int], object]
StrCallback = Callable[[str], object]
OffsetCallback = Callable[[Tuple[float, float]], object]
KeyCallback = Callable[[str, Tuple[str, ...], str], object]
ImageFit = Literal["contain", "cover", "fill", "none"]
ImageSource = Union[str, bytes, "os.PathLike[str]", object]
Text = Union[str, bytes, bytearray]
FontWeight = Literal["regular", "bold"]
TextAlign = Literal["left", "center", "right"]
TextVAlign = Literal["top", "center", "bottom"]
Id = Union[str, bytes]

# ---- values -----------------------------------------------------------------
class Color:
    r: float
    g: float
    b: float
    a: float
    def __init__(self, r: float, g: float, b: float, a: float = 1.0) -> None: ...

class RectFrame:
    x: float
    y: float
    width: float
    height: float
    def __init__(self, x: float = 0.0, y: float = 0.0, width: float = 0.0, height: float = 0.0) -> None: ...

class Theme:
    background: Color
    primary: Color
    surface: Color
    surface_hover: Color
    surface_active: Color
    text: Color
    border: Color
    def __init__(self) -> None: ...

class Easing(Enum):
    Linear = 0
    EaseIn = 1
    EaseOut = 2
    EaseInOut = 3
    def __int__(self) -> int: ...

class ButtonStyle(Enum):
    Default = 0
    Primary = 1
    Outline = 2
    def __int__(self) -> int: ...

class FlexDirection(Enum):
    Row = 0
    Column = 1
    def __int__(self) -> int: ...

class MainAxisAlignment(Enum):
    Start = 0
    Center = 1
    End = 2
    def __int__(self) -> int: ...

class CrossAxisAlignment(Enum):
    Auto = 0
    Start = 1
    Center = 2
    End = 3
    def __int__(self) -> int: ...

class RenderLayer(Enum):
    Backdrop = 0
    Content = 1
    Chrome = 2
    Popup = 3
    def __int__(self) -> int: ...

class Anchor(Enum):
    TopLeft = 0
    TopCenter = 1
    TopRight = 2
    CenterLeft = 3
    Center = 4
    CenterRight = 5
    BottomLeft = 6
    BottomCenter = 7
    BottomRight = 8
    def __int__(self) -> int: ...

# ---- application --------------------------------------------------------------
class AppConfig:
    title: str
    width: int
    height: int
    page_id: str
    fps: int
    dark_title_bar: bool
    escape_closes: bool
    """Whether an Escape nothing else used (no focused input, shortcut or on_key handler) asks to close."""
    on_close: Callable[[], object] | None
    """Called when the user asks to close the window (close button, Escape); returning False keeps it
    open, and so does an exception (it is printed). stop_app() is never refused."""
    def __init__(
        self,
        title: Union[str, bytes] = "KAV-RYN App",
        width: int = 960,
        height: int = 640,
        page_id: Union[str, bytes] = "app",
        fps: int = 0,
        dark_title_bar: bool = True,
        escape_closes: bool = True,
        on_close: Callable[[], object] | None = None,
    ) -> None: ...

def run_app(config: AppConfig, compose: Callable[["UIContext", RectFrame], object]) -> int: ...
def register_font(
    name: str, path: Union[str, bytes, "os.PathLike[str]"], weight: FontWeight = "regular"
) -> None: ...
def use_dark_theme(background: ColorLike | None = None) -> None: ...
def use_light_theme(background: ColorLike | None = None) -> None: ...
def open_url(url: str) -> bool: ...
def set_picture_budget(bytes: int) -> None:
    """Sets how many bytes of decoded pictures (image files, SVG rasters and pixel buffers, as GPU textures
    with their mipmaps, SVG rasters without) are kept for reuse; 256 MiB by default.

    bytes: the budget, >= 0. When pictures hold more, the least recently shown are dropped and read
    again when next shown. Pictures declared or drawn in the current or the previous frame are never
    dropped, so one frame may exceed the budget by what it shows."""
def picture_budget() -> int:
    """The byte budget of decoded pictures set by set_picture_budget (256 MiB by default)."""

# ---- the composition context ---------------------------------------------------
# ---- the frame loop ---------------------------------------------------------
@final
class TimerHandle:
    """call_later 返回的定时器句柄"""
    def cancel(self) -> None:
        """取消定时器: 回调不再运行. 可在任意线程调用; 已运行或已取消的定时器不受影响."""

def call_soon_threadsafe(callback: Callable[[], object]) -> None:
    """可在任意线程调用: callback() 将在界面线程上、下一次组合之前运行, 随后立即组合界面.
    没有正在运行的应用时抛出 RuntimeError."""

def call_later(seconds: float, callback: Callable[[], object]) -> TimerHandle:
    """可在任意线程调用: seconds 秒后在界面线程上运行 callback(), 随后组合界面. 返回带 cancel() 的
    TimerHandle. 同时到期的回调按到期时间顺序运行. 没有正在运行的应用时抛出 RuntimeError.
    seconds 不是有限数时抛出 ValueError."""

def stop_app(code: int = 0) -> None:
    """可在任意线程及 compose 和回调中调用: 当前帧结束后关闭窗口, run_app 返回 code.
    没有正在运行的应用时抛出 RuntimeError."""


class UIContext:
    # ---- COMPONENTS: generated by scripts/update_stub.py from the module ----
    # Layouts take their content first; components their id, their own keywords, then the common ones.
    def row(
        self,
        content: Callback,
        position: Pair | None = None,
        size: Pair | None = None,
        flex: float | None = None,
        margin: Sides | None = None,
        gap: float | None = None,
        padding: Sides | None = None,
        justify_content: MainAxisAlignment | None = None,
        align_items: CrossAxisAlignment | None = None,
    ) -> None: ...
    def column(
        self,
        content: Callback,
        position: Pair | None = None,
        size: Pair | None = None,
        flex: float | None = None,
        margin: Sides | None = None,
        gap: float | None = None,
        padding: Sides | None = None,
        justify_content: MainAxisAlignment | None = None,
        align_items: CrossAxisAlignment | None = None,
    ) -> None: ...
    def panel(
        self,
        id: Id,
        on_click: OffsetCallback | None = None,
        on_double_click: OffsetCallback | None = None,
        on_right_click: OffsetCallback | None = None,
        on_hover: BoolCallback | None = None,
        on_press: BoolCallback | None = None,
        position: Pair | None = None,
        size: Pair | None = None,
        background: ColorLike | None = None,
        rounding: float | None = None,
        border: Border | None = None,
        shadow: Shadow | None = None,
        opacity: float | None = None,
        visible: bool | None = None,
        enabled: bool | None = None,
        flex: float | None = None,
        margin: Sides | None = None,
        anchor: Anchor | None = None,
        z_index: int | None = None,
        layer: RenderLayer | None = None,
        blur: float | None = None,
        tab_index: int | None = None,
        focus: bool | None = None,
    ) -> None: ...
    def label(
        self,
        id: Id,
        text: Text | None = None,
        font_size: float | None = None,
        color: ColorLike | None = None,
        font: str | None = None,
        weight: FontWeight | None = None,
        align: TextAlign | None = None,
        valign: TextVAlign | None = None,
        wrap: bool | None = None,
        max_lines: int | None = None,
        selectable: bool | None = None,
        on_click: OffsetCallback | None = None,
        on_double_click: OffsetCallback | None = None,
        on_right_click: OffsetCallback | None = None,
        on_hover: BoolCallback | None = None,
        on_press: BoolCallback | None = None,
        position: Pair | None = None,
        size: Pair | None = None,
        background: ColorLike | None = None,
        rounding: float | None = None,
        border: Border | None = None,
        shadow: Shadow | None = None,
        opacity: float | None = None,
        visible: bool | None = None,
        enabled: bool | None = None,
        flex: float | None = None,
        margin: Sides | None = None,
        anchor: Anchor | None = None,
        z_index: int | None = None,
        layer: RenderLayer | None = None,
        blur: float | None = None,
        tab_index: int | None = None,
        focus: bool | None = None,
    ) -> None: ...
    def button(
        self,
        id: Id,
        text: Text | None = None,
        font_size: float | None = None,
        style: ButtonStyle | None = None,
        icon: Text | None = None,
        text_color: ColorLike | None = None,
        on_click: Callback | None = None,
        font: str | None = None,
        weight: FontWeight | None = None,
        position: Pair | None = None,
        size: Pair | None = None,
        background: ColorLike | None = None,
        rounding: float | None = None,
        border: Border | None = None,
        shadow: Shadow | None = None,
        opacity: float | None = None,
        visible: bool | None = None,
        enabled: bool | None = None,
        flex: float | None = None,
        margin: Sides | None = None,
        anchor: Anchor | None = None,
        z_index: int | None = None,
        layer: RenderLayer | None = None,
        blur: float | None = None,
        tab_index: int | None = None,
        focus: bool | None = None,
    ) -> None: ...
    def input(
        self,
        id: Id,
        text: Text | None = None,
        placeholder: Text | None = None,
        font_size: float | None = None,
        multiline: bool | None = None,
        on_change: StrCallback | None = None,
        on_enter: Callback | None = None,
        font: str | None = None,
        weight: FontWeight | None = None,
        position: Pair | None = None,
        size: Pair | None = None,
        background: ColorLike | None = None,
        rounding: float | None = None,
        border: Border | None = None,
        shadow: Shadow | None = None,
        opacity: float | None = None,
        visible: bool | None = None,
        enabled: bool | None = None,
        flex: float | None = None,
        margin: Sides | None = None,
        anchor: Anchor | None = None,
        z_index: int | None = None,
        layer: RenderLayer | None = None,
        blur: float | None = None,
        tab_index: int | None = None,
        focus: bool | None = None,
    ) -> None: ...
    def progress(
        self,
        id: Id,
        value: float | None = None,
        position: Pair | None = None,
        size: Pair | None = None,
        background: ColorLike | None = None,
        rounding: float | None = None,
        border: Border | None = None,
        shadow: Shadow | None = None,
        opacity: float | None = None,
        visible: bool | None = None,
        enabled: bool | None = None,
        flex: float | None = None,
        margin: Sides | None = None,
        anchor: Anchor | None = None,
        z_index: int | None = None,
        layer: RenderLayer | None = None,
        blur: float | None = None,
        tab_index: int | None = None,
        focus: bool | None = None,
    ) -> None: ...
    def slider(
        self,
        id: Id,
        value: float | None = None,
        on_change: FloatCallback | None = None,
        position: Pair | None = None,
        size: Pair | None = None,
        background: ColorLike | None = None,
        rounding: float | None = None,
        border: Border | None = None,
        shadow: Shadow | None = None,
        opacity: float | None = None,
        visible: bool | None = None,
        enabled: bool | None = None,
        flex: float | None = None,
        margin: Sides | None = None,
        anchor: Anchor | None = None,
        z_index: int | None = None,
        layer: RenderLayer | None = None,
        blur: float | None = None,
        tab_index: int | None = None,
        focus: bool | None = None,
    ) -> None: ...
    def checkbox(
        self,
        id: Id,
        checked: bool | None = None,
        text: Text | None = None,
        font_size: float | None = None,
        on_change: BoolCallback | None = None,
        position: Pair | None = None,
        size: Pair | None = None,
        background: ColorLike | None = None,
        rounding: float | None = None,
        border: Border | None = None,
        shadow: Shadow | None = None,
        opacity: float | None = None,
        visible: bool | None = None,
        enabled: bool | None = None,
        flex: float | None = None,
        margin: Sides | None = None,
        anchor: Anchor | None = None,
        z_index: int | None = None,
        layer: RenderLayer | None = None,
        blur: float | None = None,
        tab_index: int | None = None,
        focus: bool | None = None,
    ) -> None: ...
    def switcher(
        self,
        id: Id,
        checked: bool | None = None,
        label: Text | None = None,
        font_size: float | None = None,
        on_change: BoolCallback | None = None,
        position: Pair | None = None,
        size: Pair | None = None,
        background: ColorLike | None = None,
        rounding: float | None = None,
        border: Border | None = None,
        shadow: Shadow | None = None,
        opacity: float | None = None,
        visible: bool | None = None,
        enabled: bool | None = None,
        flex: float | None = None,
        margin: Sides | None = None,
        anchor: Anchor | None = None,
        z_index: int | None = None,
        layer: RenderLayer | None = None,
        blur: float | None = None,
        tab_index: int | None = None,
        focus: bool | None = None,
    ) -> None: ...
    def segmented(
        self,
        id: Id,
        items: Iterable[Text] | None = None,
        selected: int | None = None,
        font_size: float | None = None,
        on_change: IntCallback | None = None,
        position: Pair | None = None,
        size: Pair | None = None,
        background: ColorLike | None = None,
        rounding: float | None = None,
        border: Border | None = None,
        shadow: Shadow | None = None,
        opacity: float | None = None,
        visible: bool | None = None,
        enabled: bool | None = None,
        flex: float | None = None,
        margin: Sides | None = None,
        anchor: Anchor | None = None,
        z_index: int | None = None,
        layer: RenderLayer | None = None,
        blur: float | None = None,
        tab_index: int | None = None,
        focus: bool | None = None,
    ) -> None: ...
    def scroll(
        self,
        id: Id,
        content: Callback,
        direction: FlexDirection | None = None,
        offset: Pair | None = None,
        animate: bool | None = None,
        gap: float | None = None,
        padding: Sides | None = None,
        on_scroll: OffsetCallback | None = None,
        position: Pair | None = None,
        size: Pair | None = None,
        background: ColorLike | None = None,
        rounding: float | None = None,
        border: Border | None = None,
        shadow: Shadow | None = None,
        opacity: float | None = None,
        visible: bool | None = None,
        enabled: bool | None = None,
        flex: float | None = None,
        margin: Sides | None = None,
        anchor: Anchor | None = None,
        z_index: int | None = None,
        layer: RenderLayer | None = None,
        blur: float | None = None,
        tab_index: int | None = None,
        focus: bool | None = None,
    ) -> None: ...
    def visible_range(
        self,
        item_extent: float,
        count: int,
    ) -> range: ...
    def image(
        self,
        id: Id,
        source: ImageSource,
        fit: ImageFit | None = None,
        version: int | None = None,
        on_click: OffsetCallback | None = None,
        on_double_click: OffsetCallback | None = None,
        on_right_click: OffsetCallback | None = None,
        on_hover: BoolCallback | None = None,
        on_press: BoolCallback | None = None,
        position: Pair | None = None,
        size: Pair | None = None,
        background: ColorLike | None = None,
        rounding: float | None = None,
        border: Border | None = None,
        shadow: Shadow | None = None,
        opacity: float | None = None,
        visible: bool | None = None,
        enabled: bool | None = None,
        flex: float | None = None,
        margin: Sides | None = None,
        anchor: Anchor | None = None,
        z_index: int | None = None,
        layer: RenderLayer | None = None,
        blur: float | None = None,
        tab_index: int | None = None,
        focus: bool | None = None,
    ) -> None: ...
    # ---- end of COMPONENTS ----
    # ---- keyboard ----
    def shortcut(self, keys: str, callback: Callback) -> None:
        """Declares a shortcut for this pass: callback() runs once per press of keys ('ctrl+s', 'f5',
        'delete'; spelled as testing.App.press takes them) with exactly those modifiers held, while it
        is declared, unless a focused input uses the same keys for editing. ValueError for an unknown key."""
    def on_key(self, callback: KeyCallback) -> None:
        """Declares the handler of the keys nothing else used in this pass: callback(key, modifiers, text)
        with the key's name ('a', 'f5', 'escape'), the modifiers held (('ctrl', 'shift', 'alt', 'super') in
        that order) and the text it typed. Returning True marks the key handled: a handled Escape does
        not close the window."""
    def focus(self, id: Id) -> None:
        """Moves the keyboard focus (with the focus ring) to the node with this id in the next update,
        if it is declared, visible, enabled and focusable then."""
