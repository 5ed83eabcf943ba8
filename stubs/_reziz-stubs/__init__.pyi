# Entries for the frame-loop functions only; merged into the full stub package.
from typing import Callable, final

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
