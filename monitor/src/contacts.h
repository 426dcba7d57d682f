// The author's addresses, values of the deployment.
#pragma once

inline constexpr const char* kAuthorWebAddress = "http://quillet.example.org";
inline constexpr const char* kAuthorMailAddress = "author@quillet.example.org";
