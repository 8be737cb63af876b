# Hardened and reproducible binaries, for every target of the project (included by the root
# CMakeLists.txt before any target is made).
#
# Hardening: the stack protector on every platform; on Linux also _FORTIFY_SOURCE (it needs the
# optimiser, so not in Debug), control-flow protection, stack-clash protection, PIE and full
# RELRO with BIND_NOW. (The linker marks the program for control-flow protection only when every
# object is marked: Debian 12's C start files are not, so its programs carry no mark.) The .exe
# keeps what binutils gives a PE by default (ASLR, high-entropy addresses, DEP). A browser page
# has none of these: WebAssembly checks its own memory.
#
# Reproducibility: the source and build folders are mapped out of the objects (paths in debug
# information, __FILE__), and a PE carries no link time. The rest comes from SOURCE_DATE_EPOCH,
# which scripts/package.sh sets from the commit's date.
include(CheckPIESupported)

set(KAPRENIA_FORTIFY_LEVEL 3)  # glibc 2.34+ with GCC 12+: sizes known only at run time too

add_compile_options(
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")

if(EMSCRIPTEN)
  return()
endif()

add_compile_options(-fstack-protector-strong)
if(WIN32)
  # mingw-w64 keeps the protector's guard and check in libssp, linked in statically.
  add_link_options(-fstack-protector-strong -Wl,--no-insert-timestamp)
  return()
endif()

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(
  -fstack-clash-protection -fcf-protection
  "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${KAPRENIA_FORTIFY_LEVEL}>")
# Full RELRO with BIND_NOW where the linker has them (an ELF linker's; Apple's ld has neither).
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,relro,-z,now" KAPRENIA_LINKER_BINDS_NOW)
if(KAPRENIA_LINKER_BINDS_NOW)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
