/*
 * Constants in three groups, one for each overlay; Overlays.cpp writes them into the class, id and
 * data-testid attributes of the elements it draws. Several ids and classes share the same text, so
 * a change to one does not change its twin.
 */
#pragma once
// Ids and classes of the window's overlays (busy, splash, end-user agreement).
#include <string_view>

namespace Kelmora::Components::Layout::OverlayIds {

inline constexpr std::string_view Busy = "busy-overlay";
inline constexpr std::string_view BusyClass = "busy-overlay";
inline constexpr std::string_view BusyTitle = "busy-title";
inline constexpr std::string_view BusyDetail = "busy-detail";

inline constexpr std::string_view Splash = "splash";
inline constexpr std::string_view SplashClass = "splash";
// Starts with a space because it is appended directly to SplashClass: "splash" becomes "splash
// splash-fading", two separate classes.
inline constexpr std::string_view SplashFadingClass = " splash-fading";

inline constexpr std::string_view Agreement = "agreement-dialog";
inline constexpr std::string_view AgreementBackdrop = "agreement-backdrop";
inline constexpr std::string_view AgreementText = "agreement-text";
inline constexpr std::string_view AgreementCheck = "agreement-check";
inline constexpr std::string_view AgreementDecline = "agreement-decline";
inline constexpr std::string_view AgreementAccept = "agreement-accept";

}  // namespace Kelmora::Components::Layout::OverlayIds
