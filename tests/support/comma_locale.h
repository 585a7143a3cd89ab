#pragma once
// Gives tests a locale whose decimal point is ",", as a user's German or French settings would.
// The locale is compiled with localedef into a temporary folder named by LOCPATH, so no system
// locale needs to be installed. Empty when it cannot be made; tests then skip with a message.

#include <string>

std::string CommaLocaleName();
