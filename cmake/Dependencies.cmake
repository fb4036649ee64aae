# Every library comes from Debian packages (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
find_package(glm REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(Threads REQUIRED)
find_package(Freetype REQUIRED)
# Text shaping (kerning, ligatures) and finding fonts by family and language.
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
find_package(Fontconfig REQUIRED)

# Dear ImGui: Debian ships the core as a static library and the backend sources as examples.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
set(JW_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends)

# stb is header-only.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)

if(JW_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(JW_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
