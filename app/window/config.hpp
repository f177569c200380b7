// The window's fixed configuration.
#pragma once

#include <string_view>

namespace dm::window {

inline constexpr std::string_view kProductName = "Dunmarrow";
inline constexpr std::string_view kVersion = "0.1.1";
// The reverse-domain name of the program: the desktop entry, the polkit action and the
// application id the desktop sees.
inline constexpr std::string_view kApplicationId = "com.orvanta.Dunmarrow";

// The page's own URI scheme and origin. Only documents under kOrigin get the bridge, and the
// web view goes nowhere else.
inline constexpr std::string_view kScheme = "dunmarrow";
inline constexpr std::string_view kOrigin = "dunmarrow://app";
inline constexpr std::string_view kStartUri = "dunmarrow://app/index.html";

inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self' data:";

inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 800;
inline constexpr int kMinWidth = 1024;
inline constexpr int kMinHeight = 560;

// The one switch of the command line: the window may open as root when no desktop user is
// known (a root login). Without it the program refuses: the web view would decode a damaged
// disk's pictures with every right on the machine.
inline constexpr std::string_view kAllowRootWindowSwitch = "--allow-root-window";

// Set only by tests that drive the window through WebKitWebDriver.
inline constexpr const char* kAutomationVariable = "DUNMARROW_ALLOW_AUTOMATION";

}  // namespace dm::window
