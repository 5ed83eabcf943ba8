"""Type stub of the _reziz extension module (PEP 561 stub-only package)."""

from enum import Enum
from typing import Callable, Iterable, Tuple, Union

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
Text = Union[str, bytes, bytearray]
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
    def __init__(
        self,
        title: Union[str, bytes] = "KAV-RYN App",
        width: int = 960,
        height: int = 640,
        page_id: Union[str, bytes] = "app",
        fps: int = 0,
        dark_title_bar: bool = True,
    ) -> None: ...

def run_app(config: AppConfig, compose: Callable[["UIContext", RectFrame], object]) -> int: ...
def use_dark_theme(background: ColorLike | None = None) -> None: ...
def use_light_theme(background: ColorLike | None = None) -> None: ...
def open_url(url: str) -> bool: ...

# ---- the composition context ---------------------------------------------------
class UIContext:
    def row(
        self,
        content: Callable[[], object],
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
        content: Callable[[], object],
        position: Pair | None = None,
        size: Pair | None = None,
        flex: float | None = None,
        margin: Sides | None = None,
        gap: float | None = None,
        padding: Sides | None = None,
        justify_content: MainAxisAlignment | None = None,
        align_items: CrossAxisAlignment | None = None,
    ) -> None: ...
    # Every component takes its id, its own keywords, then these common ones.
    def panel(
        self,
        id: Id,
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
    ) -> None: ...
    def label(
        self,
        id: Id,
        text: Text | None = None,
        font_size: float | None = None,
        color: ColorLike | None = None,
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
    ) -> None: ...
