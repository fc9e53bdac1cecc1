// Which form of the functions a run takes: the FMA form exactly where this processor runs
// it, chosen at the first call of any of them, and every function switched together.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "crmath.hpp"
#include "forms.hpp"

#if XYZ2GEO_FMA_BY_CPU
#include <cpuid.h>
#endif

namespace {

namespace math = xyz2geo::math;
namespace forms = xyz2geo::math::forms;

// Whether this processor should get the FMA form, asked of the processor here rather than
// through the functions' own choice: FMA3 and AVX, and a system that saves the AVX
// registers (the SSE and AVX bits of XCR0). Where the build fixes the form, it is known.
bool processor_should_get_fma()
{
#if XYZ2GEO_FMA_BY_CPU
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0)
        return false;
    if ((c & bit_FMA) == 0 || (c & bit_AVX) == 0 || (c & bit_OSXSAVE) == 0)
        return false;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & 6) == 6;
#else
    return XYZ2GEO_FMA_FORM != 0;
#endif
}

volatile double sink;

// Each case runs in a process of its own where ctest lists them (so that each entry point
// makes the first call once); under an emulator, the first makes it for all.
TEST(forms, the_first_call_of_atan2_chooses_the_processors_form)
{
    EXPECT_EQ(forms::fma_in_use(), processor_should_get_fma());
    sink = math::atan2(1.0, 3.0);
    EXPECT_EQ(forms::fma_in_use(), processor_should_get_fma());
}

TEST(forms, the_first_call_of_sincos_chooses_the_processors_form)
{
    double s = 0.0, c = 0.0;
    math::sincos(0.5, s, c);
    EXPECT_EQ(forms::fma_in_use(), processor_should_get_fma());
}

TEST(forms, the_first_call_of_sin_chooses_the_processors_form)
{
    sink = math::sin(0.5);
    EXPECT_EQ(forms::fma_in_use(), processor_should_get_fma());
}

TEST(forms, the_first_call_of_cos_chooses_the_processors_form)
{
    sink = math::cos(0.5);
    EXPECT_EQ(forms::fma_in_use(), processor_should_get_fma());
}

TEST(forms, select_switches_every_function)
{
    const bool fma = processor_should_get_fma();
    EXPECT_EQ(forms::fma_available(), fma);
    ASSERT_TRUE(forms::select(forms::form::portable));
    EXPECT_FALSE(forms::fma_in_use());
    EXPECT_EQ(forms::select(forms::form::fma), fma);
    EXPECT_EQ(forms::fma_in_use(), fma);
    ASSERT_TRUE(forms::select(forms::form::automatic));
    EXPECT_EQ(forms::fma_in_use(), fma);
}

}  // namespace
