#pragma once

// The compiled-in package and the menu built from it, for the tests of the
// menu model and of its platform forms.
#include "shell/menu.hpp"

#include <string_view>

namespace norvak::shell::menu_fixture {

inline PackageDescription norvak_package()
{
    return PackageDescription{"Norvak", SemanticVersion{1, 8, 0, {}, {}}, "", "Norvak bv werknemersapp (desktop)",
                              "norvak"};
}

inline ApplicationMenu build(std::string_view application_name)
{
    return build_default_menu(norvak_package(), application_name);
}

} // namespace norvak::shell::menu_fixture
