#pragma once
// Where "Visit our Homepage" and "Contact us" lead. Kept in one place.

namespace tarnwell::gui {

inline constexpr const char* kHomepageUrl = "https://tarnwell.example.org/";
inline constexpr const char* kContactUrl = "mailto:support@tarnwell.example.org";

}  // namespace tarnwell::gui
