/*
 * Checks how headless GL start-up fails when no driver can be found, and that several contexts can
 * live and die in one process.
 */
#include "render/EglHeadlessContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "render/GlRenderer.h"

TEST(EglHeadlessContextTest, MissingDriverIsAnErrorNotACrash) {
    // A fresh process, so EGL starts with no driver to find.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if there is no renderer and the error has text. That text goes
    // to stderr, where it must contain "EGL". The changed environment stays in the child.
    EXPECT_EXIT(
        {
            setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl-vendor.json", 1);
            std::string error;
            auto renderer = render::GlRenderer::CreateHeadless({}, error);
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(renderer == nullptr && !error.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "EGL");
}

TEST(EglHeadlessContextTest, ContextsCanFollowAndOverlapEachOther) {
    std::string error;
    auto first = render::EglHeadlessContext::Create(error);
    if (!first) GTEST_SKIP() << "no headless GL here: " << error;
    auto second = render::EglHeadlessContext::Create(error);
    ASSERT_TRUE(second) << error;
    EXPECT_TRUE(first->MakeCurrent());
    // The first context is destroyed while the second is alive, so its teardown must not take down
    // anything they share. The third then shows that creation still works after both are gone.
    first.reset();
    EXPECT_TRUE(second->MakeCurrent());
    second.reset();
    auto third = render::EglHeadlessContext::Create(error);
    EXPECT_TRUE(third) << error;
}
