# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all):
# position-independent executables, full RELRO, stack protector and stack-clash protection,
# control-flow protection where the processor has it, and fortified C library calls.
include(CheckCCompilerFlag)
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Relocations resolved at start and then made read-only: no writable GOT to aim at.
add_link_options(LINKER:-z,relro LINKER:-z,now)

add_compile_options(-fstack-protector-strong)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "HAVE${flag}" have)
  check_c_compiler_flag(${flag} ${have}_C)
  check_cxx_compiler_flag(${flag} ${have}_CXX)
  if(${have}_C AND ${have}_CXX)
    add_compile_options(${flag})
  endif()
endforeach()

# _FORTIFY_SOURCE checks only with the optimiser on, and a sanitizer build checks the same
# calls its own way. -U first: some compilers define a level of their own.
if(NOT TALVORANEST_SANITIZE AND NOT TALVORANEST_FUZZ)
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
