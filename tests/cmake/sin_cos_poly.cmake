# SPDX-License-Identifier: MIT
# Runs Sollya's certified supremum norm on the committed polynomials of the sine and
# cosine (HEADER) and fails unless each error lies within the bound stated beside it.
file(STRINGS ${HEADER} lines REGEX "^inline constexpr double [a-z0-9_]+ = [-+0-9a-fA-Fx.p]+;$")
set(values "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^inline constexpr double ([a-z0-9_]+) = ([-+0-9a-fA-Fx.p]+);$" "\\1 = \\2;\n" assignment "${line}")
  string(APPEND values "${assignment}")
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/sollya.cmake)
sollya_check(sin_cos_poly_check "prec = 300;
${values}I = [-max_d; max_d];
ps = x + x^3 * (s3 + x^2 * (s5 + x^2 * s7));
pc = 1 - x^2/2 + x^4 * (c4 + x^2 * c6);
es = supnorm(ps, sin(x), I, relative, 2^-20);
ec = supnorm(pc, cos(x), I, absolute, 2^-20);
if (sup(es) <= sin_error && sup(ec) <= cos_error) then print(\"bounds hold\") else print(\"bound exceeded:\", es, ec);
quit;
")
