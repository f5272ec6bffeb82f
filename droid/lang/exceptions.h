/*
 * Builds a tree of C++ exceptions shaped like the platform's class tree, so a handler for a base
 * class also receives the classes below it. Throwable stores the cause and leaves the message to
 * std::runtime_error; the macro's classes pass both up through their bases and override only
 * javaName(). Catch by reference, because a copy into a base type loses the derived javaName(). A
 * base must be declared before the classes that name it.
 */
#pragma once
// The failure family of the runtime. Every failure of the system is one of
// these (or a class derived the same way in a higher layer): a message, an
// optional cause, and the name of the platform class it stands for.

#include <exception>
#include <stdexcept>
#include <string>

namespace droid {

// Handlers for std::runtime_error or std::exception catch this family too, and what() returns the
// message.
class Throwable : public std::runtime_error {
 public:
  // To wrap a failure, pass std::current_exception() from inside the catch block; without a cause
  // the pointer stays null.
  explicit Throwable(const std::string& message, std::exception_ptr cause = nullptr)
      : std::runtime_error(message), cause_(std::move(cause)) {}
  ~Throwable() override = default;

  virtual const char* javaName() const noexcept { return "java.lang.Throwable"; }
  // The returned pointer shares ownership of the cause. Test it for null before
  // std::rethrow_exception, which requires a non-null pointer.
  std::exception_ptr getCause() const noexcept { return cause_; }

 private:
  std::exception_ptr cause_;
};

// Declares a class of the family that adds nothing but its platform name.
#define DROID_DECLARE_EXCEPTION(Name, Base, JavaName)                             \
  class Name : public Base {                                                      \
   public:                                                                        \
    explicit Name(const std::string& message, std::exception_ptr cause = nullptr) \
        : Base(message, std::move(cause)) {}                                      \
    const char* javaName() const noexcept override { return JavaName; }           \
  }

DROID_DECLARE_EXCEPTION(Exception, Throwable, "java.lang.Exception");
DROID_DECLARE_EXCEPTION(RuntimeException, Exception, "java.lang.RuntimeException");
DROID_DECLARE_EXCEPTION(IllegalArgumentException, RuntimeException,
                        "java.lang.IllegalArgumentException");
// Handlers are tried in order, so one for this class must stand before one for
// IllegalArgumentException.
DROID_DECLARE_EXCEPTION(NumberFormatException, IllegalArgumentException,
                        "java.lang.NumberFormatException");
DROID_DECLARE_EXCEPTION(IllegalStateException, RuntimeException, "java.lang.IllegalStateException");
DROID_DECLARE_EXCEPTION(IndexOutOfBoundsException, RuntimeException,
                        "java.lang.IndexOutOfBoundsException");
DROID_DECLARE_EXCEPTION(NullPointerException, RuntimeException, "java.lang.NullPointerException");
DROID_DECLARE_EXCEPTION(UnsupportedOperationException, RuntimeException,
                        "java.lang.UnsupportedOperationException");
DROID_DECLARE_EXCEPTION(RejectedExecutionException, RuntimeException,
                        "java.util.concurrent.RejectedExecutionException");
DROID_DECLARE_EXCEPTION(ArithmeticException, RuntimeException, "java.lang.ArithmeticException");
DROID_DECLARE_EXCEPTION(SecurityException, RuntimeException, "java.lang.SecurityException");
DROID_DECLARE_EXCEPTION(IOException, Exception, "java.io.IOException");
DROID_DECLARE_EXCEPTION(EOFException, IOException, "java.io.EOFException");
DROID_DECLARE_EXCEPTION(FileNotFoundException, IOException, "java.io.FileNotFoundException");
DROID_DECLARE_EXCEPTION(InterruptedIOException, IOException, "java.io.InterruptedIOException");
DROID_DECLARE_EXCEPTION(SocketTimeoutException, InterruptedIOException,
                        "java.net.SocketTimeoutException");
// Derives from Exception directly, so a handler for RuntimeException or IOException does not catch
// it.
DROID_DECLARE_EXCEPTION(JSONException, Exception, "org.json.JSONException");
DROID_DECLARE_EXCEPTION(GeneralSecurityException, Exception,
                        "java.security.GeneralSecurityException");

}  // namespace droid
