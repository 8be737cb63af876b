# Hardened and reproducible binaries, for every target of the project (included by the root
# CMakeLists.txt before any target is made).
#
# Hardening: what the backend's system takes (KAPRENIA_HARDENING, platform/backends.cmake), each
# where this compiler or linker takes it too. On Linux that is all of it: the stack protector,
# _FORTIFY_SOURCE (it needs the optimiser, so not in Debug), control-flow protection, stack-clash
# protection, PIE and full RELRO with BIND_NOW. (The linker marks the program for control-flow
# protection only when every object is marked: Debian 12's C start files are not, so its programs
# carry no mark.) The .exe takes the stack protector and keeps what binutils gives a PE by default
# (ASLR, high-entropy addresses, DEP). A browser page takes none: WebAssembly checks its own
# memory.
#
# Reproducibility: the source and build folders are mapped out of the objects (paths in debug
# information, __FILE__), and a PE carries no link time. The rest comes from SOURCE_DATE_EPOCH,
# which scripts/package.sh sets from the commit's date.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

set(KAPRENIA_FORTIFY_LEVEL 3)  # glibc 2.34+ with GCC 12+: sizes known only at run time too

add_compile_options(
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
# A linker that writes the link time into the program (a PE's header) is told not to.
check_linker_flag(CXX "-Wl,--no-insert-timestamp" KAPRENIA_LINKER_STAMPS_TIME)

# Each hardening the system takes, with its compiler options where this compiler takes them.
set(kaprenia_hardening_options
  "stack-protector=-fstack-protector-strong"
  "stack-clash=-fstack-clash-protection"
  "control-flow=-fcf-protection")
foreach(hardening_option IN LISTS kaprenia_hardening_options)
  string(REPLACE "=" ";" hardening_option "${hardening_option}")
  list(GET hardening_option 0 hardening)
  list(GET hardening_option 1 option)
  if(hardening IN_LIST KAPRENIA_HARDENING)
    string(MAKE_C_IDENTIFIER "KAPRENIA_COMPILER_TAKES${option}" takes)
    check_cxx_compiler_flag(${option} ${takes})
    if(${takes})
      add_compile_options(${option})
    endif()
  endif()
endforeach()

if(KAPRENIA_COMPILER_TAKES_fstack_protector_strong)
  # The protector's guard and check are in the C library, or in a library of their own that the
  # compiler links only when told (mingw-w64's libssp, linked in statically).
  set(CMAKE_REQUIRED_DEFINITIONS -fstack-protector-strong)  # compiled so, linked without
  check_cxx_source_compiles([[
    #include <cstring>
    int main(int count, char** words) {
      char copy[64];
      std::strncpy(copy, words[count - 1], sizeof copy);
      return copy[0];
    }]] KAPRENIA_LIBC_HAS_STACK_PROTECTOR)
  unset(CMAKE_REQUIRED_DEFINITIONS)
  if(NOT KAPRENIA_LIBC_HAS_STACK_PROTECTOR)
    add_link_options(-fstack-protector-strong)
  endif()
endif()
if(KAPRENIA_LINKER_STAMPS_TIME)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

if("fortify" IN_LIST KAPRENIA_HARDENING)
  add_compile_options(
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${KAPRENIA_FORTIFY_LEVEL}>")
endif()
if("pie" IN_LIST KAPRENIA_HARDENING)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
# Full RELRO with BIND_NOW where the linker has them (an ELF linker's; Apple's ld has neither).
if("bind-now" IN_LIST KAPRENIA_HARDENING)
  check_linker_flag(CXX "-Wl,-z,relro,-z,now" KAPRENIA_LINKER_BINDS_NOW)
  if(KAPRENIA_LINKER_BINDS_NOW)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
  endif()
endif()
