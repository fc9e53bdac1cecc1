# Checks the certified error bound of the committed arc tangent polynomial with Sollya.
# SPDX-License-Identifier: MIT
# Run as: cmake -DSOLLYA=sollya -DTABLES=atan_tables.hpp -DWORK=folder -P check_atan_polynomial.cmake
# The coefficients q[0..2] are read from the header; supnorm bounds the relative error of
# u^3 Q(u^2) against atan(u) - u on [2^-50, r] (below 2^-50, Q(0) = q[0] is within
# 2^-55.4 of -1/3 and the rest is below 2^-99, which keeps the same bound).
file(READ ${TABLES} text)
string(REGEX MATCH "q\\[3\\] = {([^}]*)}" block "${text}")
string(REGEX MATCHALL "-?0x[0-9a-f.]+p[-+]?[0-9]+" q "${CMAKE_MATCH_1}")
list(LENGTH q count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "found ${count} coefficients in ${TABLES}, not 3")
endif()
list(GET q 0 q0)
list(GET q 1 q1)
list(GET q 2 q2)
include(${CMAKE_CURRENT_LIST_DIR}/sollya.cmake)
sollya_check(check_atan_polynomial "prec = 200;
r = 0x1.12p-8;
Q = ${q0} + x * (${q1} + x * ${q2});
e = supnorm(x^3 * Q(x^2), atan(x) - x, [2^-50; r], relative, 2^-20);
if (sup(e) <= 2^-53.99) then print(\"bounds hold:\", sup(e)) else print(\"bound exceeded:\", sup(e));
quit;
")
