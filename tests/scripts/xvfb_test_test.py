#!/usr/bin/python3
"""The wrapper that gives each window or GPU test its own X server
(scripts/xvfb-test): its server stays up from the first client to the last,
test processes side by side never share one, SDL's video driver is pinned to
X11, and the server and the command end together.

    xvfb_test_test.py SOURCE_DIR
"""

import os
import signal
import subprocess
import sys
import tempfile
import textwrap
import time

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


def run(wrapper, script, timeout=120):
    done = subprocess.run([wrapper, "sh", "-c", script], capture_output=True, text=True,
                          timeout=timeout)
    return done.returncode, done.stdout, done.stderr


def main():
    wrapper = os.path.join(sys.argv[1], "scripts", "xvfb-test")
    work = tempfile.mkdtemp(prefix="xvfb-wrapper-test.")

    # 1. Clients one after another, as the tests of one process open and close
    # their windows: every one of them finds the server. (A server that resets
    # when its last client goes refuses some of them while it resets.)
    code, out, err = run(wrapper, textwrap.dedent("""\
        refused=0
        for i in $(seq 1 150); do
          xdotool getdisplaygeometry >/dev/null 2>&1 || refused=$((refused + 1))
        done
        echo "refused=$refused"
        """))
    check(code == 0 and "refused=0" in out, "clients one after another: %s %s" % (out.strip(), err))

    # 2. Test processes side by side, two of them started where a display
    # number guessed from the process id would be the same: each gets a server
    # of its own, which stays up after the other ends.
    probe = os.path.join(work, "probe.sh")
    with open(probe, "w") as f:
        f.write(textwrap.dedent("""\
            echo "$DISPLAY" > "$1"
            xdotool getdisplaygeometry >/dev/null 2>&1 || echo unreachable >> "$1"
            sleep "$2"
            xdotool getdisplaygeometry >/dev/null 2>&1 || echo unreachable-later >> "$1"
            """))
    last_pid = "/proc/sys/kernel/ns_last_pid"
    processes = []
    for k in range(6):
        out_file = os.path.join(work, "display-%d" % k)
        if os.access(last_pid, os.W_OK):
            # Process ids 20,000 apart: the same start of a search by id.
            with open(last_pid, "w") as f:
                f.write(str(3000 + 20000 * (k % 2) + 100 * (k // 2) - 1))
        processes.append(subprocess.Popen([wrapper, "sh", probe, out_file, "0.5" if k % 2 else "2"]))
    codes = [p.wait(120) for p in processes]
    seen = [open(os.path.join(work, "display-%d" % k)).read().split() for k in range(6)]
    displays = [s[0] if s else "" for s in seen]
    check(codes == [0] * 6, "side by side: exit codes %s" % codes)
    check(all(len(s) == 1 for s in seen), "side by side: every test reaches its server throughout: %s" % seen)
    check(len(set(displays)) == 6, "side by side: one server each: %s" % displays)

    # 3. SDL's video driver is X11 under the wrapper, and a test that cannot
    # reach its server fails in SDL's start, naming X11, instead of running on
    # the offscreen driver (which it would without the pin).
    sdl = os.path.join(work, "sdl.py")
    with open(sdl, "w") as f:
        f.write(textwrap.dedent("""\
            import ctypes
            sdl = ctypes.CDLL("libSDL2-2.0.so.0")
            sdl.SDL_GetError.restype = ctypes.c_char_p
            sdl.SDL_GetCurrentVideoDriver.restype = ctypes.c_char_p
            started = sdl.SDL_Init(0x20) == 0
            error = sdl.SDL_GetError().decode()
            driver = sdl.SDL_GetCurrentVideoDriver() if started else None
            print("started" if started else "refused", driver.decode() if driver else "-", error)
            """))
    code, out, err = run(wrapper, "python3 " + sdl)
    check(out.startswith("started x11"), "the pinned driver: %s %s" % (out, err))
    code, out, err = run(wrapper, "DISPLAY=:65000 python3 " + sdl)
    check(out.startswith("refused -") and "x11" in out, "no server, pinned: %s %s" % (out, err))
    code, out, err = run(wrapper, "unset SDL_VIDEODRIVER; DISPLAY=:65000 python3 " + sdl)
    check(out.startswith("started offscreen"), "no server, unpinned (the control): %s %s" % (out, err))

    # 4. The command's exit code comes back, and its server is gone when it
    # ends; 5. a wrapper that is told to stop ends its command and its server.
    info = os.path.join(work, "info.py")
    with open(info, "w") as f:
        f.write(textwrap.dedent("""\
            import os, sys, time
            wrapper = os.getppid()
            server = ""
            for entry in os.listdir("/proc"):
                try:
                    with open("/proc/%s/stat" % entry) as stat:
                        fields = stat.read().rsplit(")", 1)[1].split()
                    with open("/proc/%s/comm" % entry) as comm:
                        name = comm.read().strip()
                except (OSError, IndexError):
                    continue
                if name == "Xvfb" and int(fields[1]) == wrapper:
                    server = entry
            with open(sys.argv[1] + ".part", "w") as out:
                out.write(server)
            os.rename(sys.argv[1] + ".part", sys.argv[1])
            time.sleep(float(sys.argv[3]))
            sys.exit(int(sys.argv[2]))
            """))

    def alive(pid):
        return pid != "" and os.path.exists("/proc/" + pid)

    marker = os.path.join(work, "ends")
    code = subprocess.run([wrapper, "python3", info, marker, "7", "0"], timeout=120).returncode
    server = open(marker).read() if os.path.exists(marker) else ""
    check(code == 7, "exit code: %d" % code)
    check(server != "" and not alive(server), "the server ends with the command: %r" % server)

    marker = os.path.join(work, "stopped")
    wrapped = subprocess.Popen([wrapper, "python3", info, marker, "0", "60"])
    deadline = time.monotonic() + 60
    while not os.path.exists(marker) and time.monotonic() < deadline:
        time.sleep(0.05)
    server = open(marker).read() if os.path.exists(marker) else ""
    check(alive(server), "a started command's server runs: %r" % server)
    wrapped.send_signal(signal.SIGTERM)
    try:
        code = wrapped.wait(30)
    except subprocess.TimeoutExpired:
        wrapped.kill()
        code = None
    check(code == 128 + signal.SIGTERM, "told to stop: exit code %s" % code)
    check(not alive(server), "told to stop: the server is gone")

    # 6. The screen's size: 1920x1080 unless --screen asks for another (two
    # windows side by side).
    for given, wanted in (([], "1920 1080"), (["--screen", "2560x720x24"], "2560 720")):
        done = subprocess.run([wrapper] + given + ["xdotool", "getdisplaygeometry"],
                              capture_output=True, text=True, timeout=120)
        check(done.returncode == 0 and done.stdout.strip() == wanted,
              "screen %s: %s %s" % (given, done.stdout.strip(), done.stderr))

    # 7. Without Xvfb the wrapper says so and fails.
    code, _, err = (lambda d: (d.returncode, d.stdout, d.stderr))(subprocess.run(
        [wrapper, "true"], capture_output=True, text=True, env=dict(os.environ, PATH="/nonexistent")))
    check(code == 1 and "Xvfb" in err, "no Xvfb: %d %s" % (code, err))

    subprocess.run(["rm", "-rf", work])
    if failures:
        print("%d failed" % len(failures))
        return 1
    print("all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
