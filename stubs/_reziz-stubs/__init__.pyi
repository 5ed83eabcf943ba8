# Type stubs of the scroll area and image methods of UIContext; merged into
# the full stub of the module.
import os
from collections.abc import Buffer, Callable
from typing import Literal, TypedDict, Unpack

_Number = float | int
_Pair = tuple[_Number, _Number]
_ColorLike = Color | tuple[_Number, _Number, _Number] | tuple[_Number, _Number, _Number, _Number]
_Sides = _Number | tuple[_Number, _Number] | tuple[_Number, _Number, _Number, _Number]
_Shadow = tuple[_Number, _Number, _ColorLike] | tuple[_Number, _Number, _Number, _ColorLike]

class _CommonProps(TypedDict, total=False):
    """The fifteen common properties every component method takes."""
    position: _Pair | None
    size: _Pair | None
    background: _ColorLike | None
    rounding: _Number | None
    border: tuple[_Number, _ColorLike] | None
    shadow: _Shadow | None
    opacity: _Number | None
    visible: bool | None
    enabled: bool | None
    flex: _Number | None
    margin: _Sides | None
    anchor: Anchor | None
    z_index: int | None
    layer: RenderLayer | None
    blur: _Number | None

class UIContext:
    def scroll(
        self,
        id: str,
        content: Callable[[], object],
        direction: FlexDirection | None = None,
        offset: _Pair | None = None,
        gap: _Number | None = None,
        padding: _Sides | None = None,
        on_scroll: Callable[[tuple[float, float]], object] | None = None,
        **props: Unpack[_CommonProps],
    ) -> None:
        """A clipped viewport whose content, declared by ``content`` (a column, or a row with
        ``direction=FlexDirection.Row``), may be larger than it. The wheel, the scrollbar and the
        caret of a focused input inside scroll it. ``offset`` declares the scroll offset;
        ``on_scroll((x, y))`` reports the offset the user scrolled to."""

    def visible_range(self, item_extent: _Number, count: int) -> range:
        """Inside the content of ``scroll``: the indices of ``count`` items ``item_extent`` long
        (plus the area's gap) that are in view; the room of the others is kept, so a long list
        declares only these. Raises RuntimeError elsewhere."""

    def image(
        self,
        id: str,
        source: str | bytes | os.PathLike[str] | Buffer,
        fit: Literal["contain", "cover", "fill", "none"] | None = None,
        version: int | None = None,
        **props: Unpack[_CommonProps],
    ) -> None:
        """A picture from an image file (PNG, JPEG, SVG; found by the resource search) or from an
        object with the buffer protocol holding height x width x 3 or 4 uint8 pixels. ``fit``
        places it in the node (default contain). Buffer pixels are uploaded again when the object,
        its size or ``version`` changes. A file that cannot be read draws nothing and is reported
        once on stderr; a buffer of the wrong shape or type raises ValueError or TypeError."""

# Declared in the full stub.
class Color: ...
class FlexDirection: ...
class Anchor: ...
class RenderLayer: ...
