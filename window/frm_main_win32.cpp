#include "window/frm_main_win32.h"

// The accessibility GUIDs are defined here rather than imported.
#include <initguid.h>

#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

#include "runtime/wide_text_win32.h"
#include "window/twips.h"

namespace quorvane {

namespace {

constexpr wchar_t kClassName[] = L"QuorvaneFrmMain";
constexpr wchar_t kCaption[] = L"Quorvane converter";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kExStyle = 0;
// Posted once the window is first shown; the run starts when it arrives.
constexpr UINT kStartRun = WM_APP + 1;
// The program's icon in its resources.
constexpr WORD kIconId = 1;
// The longest a tooltip stays up, in milliseconds.
constexpr int kLongestTip = 32767;

// Per-monitor scaling came with Windows 10 (1607); earlier systems have one
// DPI for the whole session, so these are looked up rather than imported.
template <typename Function>
Function User32Function(const char* name) {
  FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

UINT SessionDpi() {
  HDC screen = ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT DpiOf(HWND hwnd) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto get_dpi =
      User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  UINT dpi = get_dpi != nullptr ? get_dpi(hwnd) : 0;
  return dpi != 0 ? dpi : SessionDpi();
}

// The window's outer rectangle for its client area at `dpi`.
RECT FrameAt(UINT dpi) {
  const TwipsRect& area = kClientAreaTwips;
  const int dots = static_cast<int>(dpi);
  RECT rect;
  rect.left = TwipsToPixels(area.left, dots);
  rect.top = TwipsToPixels(area.top, dots);
  rect.right = rect.left + TwipsToPixels(area.width, dots);
  rect.bottom = rect.top + TwipsToPixels(area.height, dots);
  using AdjustFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjust =
      User32Function<AdjustFunction>("AdjustWindowRectExForDpi");
  if (adjust == nullptr || !adjust(&rect, kStyle, FALSE, kExStyle, dpi)) {
    ::AdjustWindowRectEx(&rect, kStyle, FALSE, kExStyle);
  }
  return rect;
}

// The system's message font, sized for `dpi`.
HFONT MessageFont(UINT dpi) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof(metrics);
  using ParametersFunction = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto parameters_for_dpi =
      User32Function<ParametersFunction>("SystemParametersInfoForDpi");
  if (parameters_for_dpi == nullptr ||
      !parameters_for_dpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0,
                          dpi)) {
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics),
                                 &metrics, 0)) {
      return nullptr;
    }
    LONG& height = metrics.lfMessageFont.lfHeight;
    height =
        ::MulDiv(height, static_cast<int>(dpi), static_cast<int>(SessionDpi()));
  }
  return ::CreateFontIndirectW(&metrics.lfMessageFont);
}

}  // namespace

FrmMain::FrmMain(RunArguments arguments) : run_(std::move(arguments)) {}

FrmMain::~FrmMain() {
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
  if (font_ != nullptr) ::DeleteObject(font_);
  if (accessibility_ != nullptr) accessibility_->Release();
}

bool FrmMain::Show(HINSTANCE instance, int show_command) {
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);

  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &FrmMain::WindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = kClassName;
  if (::RegisterClassExW(&window_class) == 0) return false;

  // Created at 96 dpi, then placed for the DPI of the monitor it is on.
  RECT frame = FrameAt(USER_DEFAULT_SCREEN_DPI);
  ::CreateWindowExW(kExStyle, kClassName, kCaption, kStyle, frame.left,
                    frame.top, frame.right - frame.left,
                    frame.bottom - frame.top, nullptr, nullptr, instance, this);
  if (hwnd_ == nullptr) return false;
  UINT dpi = DpiOf(hwnd_);
  UseDpi(dpi);
  if (dpi != USER_DEFAULT_SCREEN_DPI) {
    frame = FrameAt(dpi);
    ::SetWindowPos(hwnd_, nullptr, frame.left, frame.top,
                   frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }

  ::ShowWindow(hwnd_, show_command);
  ::UpdateWindow(hwnd_);
  // Also when started hidden: the run is the program's whole job.
  if (run_.Shown()) ::PostMessageW(hwnd_, kStartRun, 0, 0);
  return true;
}

void FrmMain::ClearText() {
  lines_.clear();
  Redraw();
}

void FrmMain::PrintLine(std::string_view line) {
  lines_.push_back(DisplayText(line));
  Redraw();
}

void FrmMain::PumpEvents() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Left for the message loop, which ends on it.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void FrmMain::Unload() {
  run_.Unloading();
  if (hwnd_ == nullptr || !::DestroyWindow(hwnd_)) {
    throw std::runtime_error("cannot close the window");
  }
}

LRESULT CALLBACK FrmMain::WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                     LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<FrmMain*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self =
      reinterpret_cast<FrmMain*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  return self->HandleMessage(message, wparam, lparam);
}

LRESULT FrmMain::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = hwnd_;
  switch (message) {
    case kStartRun:
      Activate();
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_CLOSE:
      // A close before or during the run waits for its end.
      if (run_.MayClose()) ::DestroyWindow(hwnd);
      return 0;
    case WM_DPICHANGED: {
      UseDpi(HIWORD(wparam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      ::SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left,
                     suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      ::InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_KEYDOWN:
      if (wparam == 'C' && ::GetKeyState(VK_CONTROL) < 0) {
        CopyToClipboard();
        return 0;
      }
      break;
    case WM_DESTROY:
      if (accessibility_ != nullptr) {
        const MSAAPROPID description = PROPID_ACC_DESCRIPTION;
        accessibility_->ClearHwndProps(hwnd, OBJID_CLIENT, CHILDID_SELF,
                                       &description, 1);
      }
      ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      break;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

void FrmMain::Activate() {
  if (run_.state() != WindowRun::State::kWaiting) return;
  bool close_now = run_.Start(this);
  if (run_.state() != WindowRun::State::kFailed || hwnd_ == nullptr) return;
  try {
    ShowFailureTip();
    DescribeFailure();
  } catch (const std::exception&) {
    // Out of memory: the window still shows "Error" and the exit status is
    // that of the failure.
  }
  // Nobody could close a window started hidden.
  if (close_now || !::IsWindowVisible(hwnd_)) ::DestroyWindow(hwnd_);
}

void FrmMain::Paint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(hwnd_, &paint);
  HGDIOBJ old_font =
      ::SelectObject(dc, font_ != nullptr ? static_cast<HGDIOBJ>(font_)
                                          : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  TEXTMETRICW metrics;
  ::GetTextMetricsW(dc, &metrics);
  const int line_spacing = metrics.tmHeight + metrics.tmExternalLeading;
  RECT client;
  ::GetClientRect(hwnd_, &client);
  int top = 0;
  for (const std::wstring& line : lines_) {
    if (top >= client.bottom) break;
    ::TextOutW(dc, 0, top, line.data(), static_cast<int>(line.size()));
    top += line_spacing;
  }
  ::SelectObject(dc, old_font);
  ::EndPaint(hwnd_, &paint);
}

void FrmMain::UseDpi(UINT dpi) {
  HFONT font = MessageFont(dpi);
  if (font == nullptr) return;
  if (font_ != nullptr) ::DeleteObject(font_);
  font_ = font;
}

// A GUI program has no console to name what failed; the tooltip does, also
// while the window is not the active one.
void FrmMain::ShowFailureTip() {
  tip_text_ = DisplayText(run_.error());
  // Owned by the window, so it goes when the window goes.
  HWND tooltip = ::CreateWindowExW(
      WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
      reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE)),
      nullptr);
  if (tooltip == nullptr) return;
  TTTOOLINFOW tool = {};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = hwnd_;
  tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  tool.lpszText = tip_text_.data();
  ::SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // Wide enough for a long path, wrapped at its blanks if longer still.
  RECT client;
  ::GetClientRect(hwnd_, &client);
  ::SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, client.right);
  ::SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP,
                 MAKELPARAM(kLongestTip, 0));
}

// Screen readers cannot read a tooltip that only the pointer brings up; they
// read the window's accessible description (MSAA, and UI Automation through
// it), which the system's own accessible object for the window takes from
// this annotation.
void FrmMain::DescribeFailure() {
  // Already initialised on this thread is fine; any other failure leaves the
  // window without a description, as before.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(com) && com != RPC_E_CHANGED_MODE) return;
  IAccPropServices* services = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&services)))) {
    return;
  }
  if (FAILED(services->SetHwndPropStr(hwnd_, OBJID_CLIENT, CHILDID_SELF,
                                      PROPID_ACC_DESCRIPTION,
                                      tip_text_.c_str()))) {
    services->Release();
    return;
  }
  accessibility_ = services;
}

// As a message box copies itself: the lines, then the reason a failed run
// gives only in its tooltip, which a keyboard cannot reach; one a line, to
// paste into a search or a bug report.
void FrmMain::CopyToClipboard() {
  std::wstring text;
  try {
    for (const std::wstring& line : lines_) text += line + L"\r\n";
    if (!run_.error().empty()) text += DisplayText(run_.error()) + L"\r\n";
  } catch (const std::exception&) {
    return;  // out of memory: nothing to copy
  }
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return;
  void* data = ::GlobalLock(memory);
  if (data == nullptr) {
    ::GlobalFree(memory);
    return;
  }
  std::memcpy(data, text.c_str(), bytes);
  ::GlobalUnlock(memory);
  if (!::OpenClipboard(hwnd_)) {
    ::GlobalFree(memory);
    return;
  }
  ::EmptyClipboard();
  // The clipboard owns the memory once it takes it.
  if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
    ::GlobalFree(memory);
  }
  ::CloseClipboard();
}

void FrmMain::Redraw() {
  if (hwnd_ == nullptr) return;
  ::InvalidateRect(hwnd_, nullptr, TRUE);
  ::UpdateWindow(hwnd_);
}

}  // namespace quorvane
