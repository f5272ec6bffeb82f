/*
 * Checks that an exception's message, Java class name, place in the hierarchy and stored cause
 * hold up when it is thrown, caught through a base class or copied.
 */
#include "droid/lang/exceptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(Exceptions, MessageIsKeptWithoutClassName) {
  droid::IOException e("x");
  EXPECT_STREQ(e.what(), "x");
  EXPECT_STREQ(e.javaName(), "java.io.IOException");
}

TEST(Exceptions, MostDerivedNameThroughBaseHandlers) {
  try {
    throw droid::NumberFormatException("n");
  } catch (const std::exception& e) {
    // The handler sees a plain std::exception, so the Java name is reached by a cast; it must
    // still be that of the thrown type.
    auto* t = dynamic_cast<const droid::Throwable*>(&e);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->javaName(), "java.lang.NumberFormatException");
  }
  bool caught = false;
  try {
    throw droid::NumberFormatException("n");
  } catch (const droid::IllegalArgumentException& e) {
    caught = true;
    EXPECT_STREQ(e.javaName(), "java.lang.NumberFormatException");
  }
  EXPECT_TRUE(caught);
}

TEST(Exceptions, HierarchyDecidesWhichHandlerCatches) {
  // Handlers are tried in order, so false from the second one proves that the thrown type is not a
  // RuntimeException.
  auto caughtAsRuntime = [](auto thrower) {
    try {
      thrower();
    } catch (const droid::RuntimeException&) {
      return true;
    } catch (const droid::Exception&) {
      return false;
    }
    return false;
  };
  EXPECT_FALSE(caughtAsRuntime([] { throw droid::SocketTimeoutException("t"); }));
  EXPECT_FALSE(caughtAsRuntime([] { throw droid::JSONException("j"); }));
  EXPECT_FALSE(caughtAsRuntime([] { throw droid::GeneralSecurityException("g"); }));
  EXPECT_TRUE(caughtAsRuntime([] { throw droid::RejectedExecutionException("r"); }));
  try {
    throw droid::SocketTimeoutException("t");
  } catch (const droid::InterruptedIOException& e) {
    EXPECT_STREQ(e.javaName(), "java.net.SocketTimeoutException");
  }
}

TEST(Exceptions, CauseIsKeptAliveAndShared) {
  droid::Throwable plain("p");
  EXPECT_FALSE(plain.getCause());
  auto probe = std::make_shared<int>(7);
  std::weak_ptr<int> watch = probe;
  {
    std::exception_ptr cause;
    try {
      throw probe;
    } catch (...) {
      cause = std::current_exception();
    }
    // From here the exception object alone keeps the int alive, and the weak pointer shows when it
    // goes.
    probe.reset();
    droid::IllegalStateException outer("o", cause);
    // Dropping the local pointer leaves the cause to the outer exception and its copy.
    cause = nullptr;
    droid::IllegalStateException copy = outer;
    EXPECT_FALSE(watch.expired());
    try {
      std::rethrow_exception(copy.getCause());
    } catch (const std::shared_ptr<int>& p) {
      EXPECT_EQ(*p, 7);
    }
  }
  // Both holders are gone, so the cause must have been released with them.
  EXPECT_TRUE(watch.expired());
}

}  // namespace
