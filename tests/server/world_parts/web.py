"""The web API: accounts, characters, tickets, packs, the community and the real-
money shop, over HTTPS.
"""

import hashlib
import http.server
import json
import re
import secrets
import threading
import time

from .common import (DEFAULT_LOOK, DIAGNOSTICS, Failure, HIDDEN, hide, LEAVE_CLOSE_SECONDS,
    MAX_BODY, MAX_HTTP, REFERENCE_LETTERS, RELEASE, Said, SOCKET_TIMEOUT)


# ---------------------------------------------------------------------------
# Web API


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = SOCKET_TIMEOUT
    server_version = "OrvekLocalWorld"
    sys_version = ""

    def log_message(self, *args):
        pass

    @property
    def world(self):
        return self.server.world

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def handle_any(self):
        self.note = {}  # what the log line of this request adds (never a secret)
        path = self.path.split("?", 1)[0]
        if self.headers.get("Transfer-Encoding"):
            self.fail(Failure("bad_request", 411), path, None)
            return
        try:
            length = int(self.headers.get("Content-Length") or 0)
        except ValueError:
            length = -1
        if length < 0:
            self.fail(Failure("bad_request", 400), path, None)
            return
        if length > MAX_BODY:
            self.fail(Failure("too_large", 413), path, None)
            return
        raw = self.rfile.read(length) if length else b""
        self.length = len(raw)
        body = None
        if self.command == "POST":
            try:
                body = json.loads(raw.decode("utf-8")) if raw else {}
            except (UnicodeDecodeError, ValueError):
                self.fail(Failure("bad_request"), path, None)
                return
            if not isinstance(body, dict):
                self.fail(Failure("bad_request"), path, None)
                return
        try:
            status, reply, headers = self.route(path, body)
        except Failure as f:
            self.fail(f, path, body)
            return
        except (TypeError, ValueError, KeyError, AttributeError):
            self.fail(Failure("bad_request"), path, body)  # a body of the wrong shape
            return
        self.record(path, body, status)
        if isinstance(reply, bytes):
            self.answer(status, reply, headers)
        else:
            self.answer(status, json.dumps(reply, ensure_ascii=False).encode("utf-8"),
                        [("Content-Type", "application/json; charset=utf-8")] + headers)

    def record(self, path, body, status):
        # A diagnostic record is kept in its own file, never in the log.
        if path == DIAGNOSTICS and body is not None:
            self.note = {"record": str(body.get("kind")), "size": getattr(self, "length", 0)}
            body = None
        self.world.log.write("http", method=self.command, path=path, status=status,
                             body=hide(body) if body is not None else None,
                             cookie=HIDDEN if self.headers.get("Cookie") else None,
                             **getattr(self, "note", {}))

    def fail(self, failure, path, body):
        self.record(path, body, failure.status)
        text = self.world.text(failure.name)
        data = json.dumps({"error": text}, ensure_ascii=False).encode("utf-8")
        self.answer(failure.status, data, [("Content-Type", "application/json; charset=utf-8")])
        if failure.status in (411, 413):
            self.close_connection = True
            self.discard()

    def discard(self):
        """Throws away what the peer still sends of a refused body (at most
        1 MiB or 2 s), so that closing does not reset the reply away."""
        left, end = 1 << 20, time.monotonic() + 2
        try:
            while left > 0 and time.monotonic() < end:
                self.connection.settimeout(max(end - time.monotonic(), 0.01))
                chunk = self.connection.recv(min(left, 65536))
                if not chunk:
                    break
                left -= len(chunk)
        except OSError:
            pass

    def answer(self, status, data, headers):
        self.send_response_only(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()

    # Routing ----------------------------------------------------------------

    def session(self, body):
        """The caller's session: 401 without one, 403 for a POST without its CSRF token."""
        cookies = {}
        for part in (self.headers.get("Cookie") or "").split(";"):
            name, _, value = part.strip().partition("=")
            cookies[name] = value
        session = self.world.sessions.get(cookies.get("orvek_session", ""))
        if session is None:
            raise Failure("signed_out", 401)
        token = self.headers.get("X-CSRF-Token") or ""
        if body is not None and not secrets.compare_digest(token.encode(),
                                                           session["csrf"].encode()):
            raise Failure("csrf", 403)
        return session

    def character(self, session, body):
        c = self.world.characters.get(body.get("characterId"))
        if c is None or c.account != session["account"]:
            raise Failure("no_character", 404)
        return c

    def route(self, path, body):
        w = self.world
        if self.command == "GET" and path == "/android/latest.json":
            return 200, w.content.manifest, [("Content-Type", "application/json")]
        if self.command == "GET" and path.startswith("/android/packs/"):
            return self.pack(path[len("/android/packs/"):])
        if self.command == "GET" and path == "/android/objects/" + \
                hashlib.sha256(RELEASE).hexdigest():
            return 200, RELEASE, [("Content-Type", "application/octet-stream")]
        if self.command == "POST" and path == DIAGNOSTICS:
            return self.diagnostics(body)
        with w.lock:
            if self.command == "GET" and path.startswith("/pay/"):
                return self.pay_page(path[len("/pay/"):])
            handler = ROUTES.get((self.command, path))
            if handler is None:
                raise Failure("not_found", 404)
            return handler(self, body)

    def pack(self, name):
        content = self.world.content
        if name != content.pack_sha:
            raise Failure("not_found", 404)
        data = content.pack
        match = re.fullmatch(r"bytes=(\d+)-(\d+)", self.headers.get("Range", ""))
        if not match:
            return 200, data, [("Content-Type", "application/octet-stream")]
        start, end = int(match.group(1)), int(match.group(2))
        if start > end or end >= len(data):
            raise Failure("bad_request", 416)
        return 206, data[start:end + 1], [
            ("Content-Type", "application/octet-stream"),
            ("Content-Range", "bytes %d-%d/%d" % (start, end, len(data)))]

    def signed_in(self, account):
        w = self.world
        cookie = secrets.token_hex(24)
        csrf = secrets.token_hex(24)
        w.issued.add("cookies", cookie)
        w.issued.add("csrf", csrf)
        w.sessions[cookie] = {"account": account["username"].lower(), "csrf": csrf,
                              "character": None}
        reply = {"csrf": csrf, "user": {"id": account["id"], "username": account["username"],
                                        "hasEmail": bool(account["email"])}}
        return 200, reply, [("Set-Cookie", "orvek_session=%s; Path=/; Secure; HttpOnly; "
                                           "SameSite=Strict" % cookie)]

    def login(self, body):
        name = body.get("username")
        account = self.world.find_account(name) if isinstance(name, str) else None
        password = body.get("password")
        if account is None or not isinstance(password, str) or not secrets.compare_digest(
                password.encode(), account["password"].encode()):
            raise Failure("bad_login", 401)
        # An account whose e-mail was saved afterwards signs in with it only.
        if account.get("emailLogin") and name.strip().lower() != account["email"].lower():
            raise Failure("sign_in_with_email", 401)
        return self.signed_in(account)

    def register(self, body):
        name, email = body.get("username"), body.get("email")
        password, sex = body.get("password"), body.get("sex")
        # The two e-mail entries may differ in letter case only.
        if not all(isinstance(v, str) for v in (name, email, password)) or \
                not re.fullmatch(r"[A-Za-z0-9_.-]{3,40}", name.strip()) or "@" not in email or \
                email.strip().lower() != str(body.get("emailConfirmation", "")).strip().lower() or \
                not 6 <= len(password.encode()) <= 128 or sex not in ("female", "male"):
            raise Failure("bad_registration")
        if name.strip().lower() in self.world.accounts:
            raise Failure("username_taken", 409)
        self.world.add_account(name.strip(), password, email.strip(), sex)
        return self.signed_in(self.world.accounts[name.strip().lower()])

    def reset_password(self, body):
        # A loopback development world: naming the account's e-mail is proof
        # enough to set a new password. A user name alone is refused.
        name = body.get("username")
        password, confirmation = body.get("password"), body.get("confirmation")
        account = self.world.find_account(name) if isinstance(name, str) else None
        if account is None or not account["email"] or \
                name.strip().lower() != account["email"].lower():
            raise Failure("reset_refused", 403)
        if not isinstance(password, str) or password != confirmation or \
                not 8 <= len(password.encode()) <= 128:
            raise Failure("bad_request")
        account["password"] = password
        return 200, {}, []

    def logout(self, body):
        session = self.session(body)
        for cookie, s in list(self.world.sessions.items()):
            if s is session:
                del self.world.sessions[cookie]
        self.world.end_tickets(session["account"])
        return 200, {}, [("Set-Cookie", "orvek_session=; Path=/; Max-Age=0; Secure; HttpOnly")]

    def account_email(self, body):
        session = self.session(body)
        account = self.world.accounts[session["account"]]
        email, confirmation = body.get("email"), body.get("confirmation")
        if not isinstance(email, str) or not isinstance(confirmation, str) or \
                not re.fullmatch(r"[^@\s]+@[^@\s]+", email.strip()) or \
                email.strip().lower() != confirmation.strip().lower():
            raise Failure("bad_email")
        email = email.strip().lower()
        owner = self.world.find_account(email)
        if owner is not None and owner is not account:
            raise Failure("email_taken", 409)
        account["email"] = email
        account["emailLogin"] = True
        return 200, {"email": email}, []

    def account_delete(self, body):
        session = self.session(body)
        w = self.world
        account = w.accounts[session["account"]]
        password = body.get("password")
        if not isinstance(password, str) or not secrets.compare_digest(
                password.encode(), account["password"].encode()):
            raise Failure("bad_password", 403)
        for cid, c in list(w.characters.items()):
            if c.account == session["account"]:
                conn = w.online.get(cid)
                if conn is not None:
                    threading.Thread(target=conn.close, daemon=True).start()
                del w.characters[cid]
        for cookie, s in list(w.sessions.items()):
            if s["account"] == session["account"]:
                del w.sessions[cookie]
        del w.accounts[session["account"]]
        return 200, {}, [("Set-Cookie", "orvek_session=; Path=/; Max-Age=0; Secure; HttpOnly")]

    def catalog(self, body):
        self.session(body)
        return 200, self.world.catalog, []

    def characters(self, body):
        session = self.session(body)
        self.note = {"names": [c["name"] for c in self.world.roster(session["account"])]}
        account = self.world.accounts[session["account"]]
        return 200, {"characters": self.world.roster(session["account"]),
                     "defaultSex": account.get("sex", ""), "vipUntil": 0}, []

    def create(self, body):
        session = self.session(body)
        w = self.world
        if len(w.roster(session["account"])) >= 6:
            raise Failure("too_many_characters", 409)
        name = self.new_name(body)
        if not any(k["id"] == body.get("classId") and not k.get("administrativeOnly", False)
                   for k in w.catalog["classes"]):
            raise Failure("bad_class")
        if body.get("sex") not in ("female", "male"):
            raise Failure("bad_sex")
        wardrobe = body.get("wardrobe") if isinstance(body.get("wardrobe"), dict) else {}
        if wardrobe == DEFAULT_LOOK:
            # The creation page's untouched look: the class's own body.
            wardrobe = w.class_look(body["classId"])
        c = w.add_character(session["account"], name, body["classId"], body["sex"], wardrobe)
        # A character made by a player has stored nothing yet.
        if not w.stocked_depot:
            c.depot = []
        session["character"] = c.id
        w.log.write("event", event="character.create", character=c.id, name=name)
        return 200, w.entry(c), []

    def new_name(self, body):
        """The trimmed name of a new or renamed character, checked."""
        name = body.get("name")
        if not isinstance(name, str) or not re.fullmatch(r"[^\W\d_]+( [^\W\d_]+)*", name.strip()) \
                or not 3 <= len(name.strip()) <= 32:
            raise Failure("bad_name")
        if any(c.name.lower() == name.strip().lower() for c in self.world.characters.values()):
            raise Failure("name_taken", 409)
        return name.strip()

    def rename(self, body):
        session = self.session(body)
        c = self.character(session, body)
        c.name = self.new_name(body)
        c.name_change_required = False
        return 200, {}, []

    def delete_character(self, body):
        session = self.session(body)
        c = self.character(session, body)
        name = body.get("name")
        if not isinstance(name, str) or name.strip().lower() != c.name.lower():
            raise Failure("bad_confirmation")
        conn = self.world.online.get(c.id)
        if conn is not None:
            threading.Thread(target=conn.close, daemon=True).start()
        if session["character"] == c.id:
            session["character"] = None
        del self.world.characters[c.id]
        return 200, {"characters": self.world.roster(session["account"])}, []

    def set_sex(self, body):
        session = self.session(body)
        c = self.character(session, body)
        if body.get("sex") not in ("female", "male"):
            raise Failure("bad_sex")
        c.sex = body["sex"]
        return 200, {"characters": self.world.roster(session["account"])}, []

    def start(self, body):
        session = self.session(body)
        c = self.character(session, body)
        session["character"] = c.id
        return 200, self.world.entry(c), []

    def world_document(self, body):
        self.session(body)
        return 200, self.world.document, []

    def ticket(self, body):
        session = self.session(body)
        if session["character"] is None:
            raise Failure("not_in_world", 409)
        ticket = secrets.token_hex(24)
        self.world.issued.add("tickets", ticket)
        self.world.tickets[ticket] = (session["account"], session["character"])
        return 200, {"port": self.server.game_port, "ticket": ticket}, []

    def leave(self, body):
        session = self.session(body)
        conn = self.world.online.get(session["character"]) if session["character"] else None
        session["character"] = None
        self.world.end_tickets(session["account"])
        if conn is not None:
            # After the answer has gone out: a client closes its own
            # connection once the leave is answered, before the world does.
            closer = threading.Timer(LEAVE_CLOSE_SECONDS, conn.close)
            closer.daemon = True
            closer.start()
        return 200, {}, []

    def community_character(self, body):
        session = self.session(body)
        if session["character"] is None:
            raise Failure("not_in_world", 409)
        return self.world.characters[session["character"]]

    def community(self, body):
        """The polls and community events on offer, "joined" for the character.
        A poll takes one vote from each character: once voted it is no longer
        offered to it."""
        c = self.community_character(body)
        offer = self.world.in_language(self.world.data["community"], c.language)
        offer["polls"] = [p for p in offer["polls"] if p["id"] not in c.community_votes]
        for event in offer["events"]:
            event["joined"] = event["id"] in c.community_joined
        return 200, offer, []

    def realm_shop(self, body):
        """The real-money shop: "list" (the character's open orders and the
        account's VIP level), "create" (a new order and the address of its
        payment page) and "claim" (whether an order was paid; a paid one is
        delivered once)."""
        c = self.community_character(body)
        w = self.world
        operation = body.get("operation")
        self.note = {"operation": str(operation), "order": str(body.get("order", "")),
                     "item": str(body.get("item", ""))}
        offers = {o["id"]: o for o in w.catalog.get("realmShop", [])}
        account = w.accounts[c.account]
        if operation == "list":
            orders = [{"id": o["id"], "item": o["item"]} for o in w.shop_orders.values()
                      if o["character"] == c.id and not o["delivered"]]
            return 200, dict(w.vip(account), orders=orders), []
        if operation == "create":
            if body.get("item") not in offers or not isinstance(body.get("foreign"), bool):
                raise Failure("bad_request")
            if len(w.shop_orders) >= 1000:
                raise Failure("busy", 503)
            w.shop_order_counter += 1
            order = "o%d" % w.shop_order_counter
            w.shop_orders[order] = {"id": order, "item": body["item"], "character": c.id,
                                    "foreign": body["foreign"], "paid": False,
                                    "delivered": False}
            port = self.server.server_address[1]
            return 200, {"url": "https://127.0.0.1:%d/pay/%s" % (port, order)}, []
        if operation == "claim":
            order = w.shop_orders.get(body.get("order")) if isinstance(body.get("order"), str) \
                else None
            if order is None or order["character"] != c.id:
                raise Failure("not_found", 404)
            if order["delivered"]:
                raise Failure("order_claimed", 409)
            if not order["paid"]:
                return 200, {"paid": False}, []
            order["delivered"] = True
            # What was bought is credited (world.json "realmShop"): coins
            # to the OD balance, an item into the bag; the account's VIP
            # points follow the price paid. The delivery reaches the
            # character as the game's purchase event: its text, and the
            # receipt of an item put into the bag.
            feedback = {"error": False}
            offer = offers.get(order["item"], {})
            name = offer.get("name", order["item"])
            delivery = w.data["realmShop"].get(order["item"], {})
            c.balance += 1000000 * delivery.get("od", 0)
            if delivery.get("item") in w.items:
                w.take_item(c, delivery["item"], 1)
                name = w.items[delivery["item"]]["name"]
                feedback["itemReceipt"] = w.receipt(Said("purchase_title"),
                                                    [(delivery["item"], 1)], 0)
            cents = offer.get("priceCents", 0)
            cents = cents if isinstance(cents, int) and not isinstance(cents, bool) else 0
            account["vipPoints"] = account.get("vipPoints", 0) + \
                max(0, cents) * w.data["vip"]["pointsPerReal"] // 100
            self.note.update(balance=c.balance, vipPoints=account["vipPoints"])
            w.event(c, type="trade", text="Compra confirmada: 1 × %s" % name, feedback=feedback)
            return 200, {"paid": True}, []
        raise Failure("bad_request")

    def pay_page(self, order_id):
        """The payment provider's page of an order: opening it pays."""
        order = self.world.shop_orders.get(order_id)
        if order is None:
            raise Failure("not_found", 404)
        order["paid"] = True
        return 200, b"<!doctype html><title>Pago</title><p>Pagamento confirmado.</p>", [
            ("Content-Type", "text/html; charset=utf-8")]

    def community_vote(self, body):
        """A vote for one option of a poll: {"id", "choice"}."""
        c = self.community_character(body)
        poll = next((p for p in self.world.data["community"]["polls"]
                     if p["id"] == body.get("id")), None)
        choice = body.get("choice")
        if poll is None or isinstance(choice, bool) or \
                choice not in [o["choice"] for o in poll["options"]]:
            raise Failure("bad_request")
        c.community_votes[poll["id"]] = choice
        return 200, {}, []

    def community_participate(self, body):
        """Joins ({"join": true}) or leaves a community event: {"id", "join"}."""
        c = self.community_character(body)
        known = [e["id"] for e in self.world.data["community"]["events"]]
        if body.get("id") not in known or not isinstance(body.get("join"), bool):
            raise Failure("bad_request")
        if body["join"]:
            c.community_joined.add(body["id"])
        else:
            c.community_joined.discard(body["id"])
        return 200, {}, []

    def diagnostics(self, body):
        # Runs outside the world's lock, so that a scripted delay holds only
        # this request.
        with self.world.lock:
            self.session(body)
            kind = body.get("kind")
            self.world.keep_diagnostic(body)
        answer = self.world.diagnostic_answer(kind)
        if isinstance(answer, dict) and isinstance(answer.get("delay"), (int, float)):
            time.sleep(min(max(answer["delay"], 0), 10))
        elif answer in (400, 413, 500):
            raise Failure({400: "bad_request", 413: "too_large", 500: "busy"}[answer], answer)
        if kind != "report":
            return 200, {}, []
        reference = "".join(secrets.choice(REFERENCE_LETTERS) for _ in range(6))
        if answer == "bad":
            reference = reference[:5].lower() + "I"
        return 200, {"reference": reference, "receivedAt": time.time()}, []


ROUTES = {
    ("POST", "/api/login"): Handler.login,
    ("POST", "/api/register"): Handler.register,
    ("POST", "/api/reset-password"): Handler.reset_password,
    ("POST", "/api/logout"): Handler.logout,
    ("POST", "/api/account/email"): Handler.account_email,
    ("POST", "/api/account/delete"): Handler.account_delete,
    ("GET", "/api/game/catalog"): Handler.catalog,
    ("GET", "/api/game/characters"): Handler.characters,
    ("POST", "/api/game/characters"): Handler.create,
    ("POST", "/api/game/characters/sex"): Handler.set_sex,
    ("POST", "/api/game/characters/rename"): Handler.rename,
    ("POST", "/api/game/characters/delete"): Handler.delete_character,
    ("POST", "/api/game/start"): Handler.start,
    ("GET", "/api/game/world"): Handler.world_document,
    ("POST", "/api/game/ticket"): Handler.ticket,
    ("POST", "/api/game/leave"): Handler.leave,
    ("GET", "/api/game/community"): Handler.community,
    ("POST", "/api/game/community/vote"): Handler.community_vote,
    ("POST", "/api/game/community/participate"): Handler.community_participate,
    ("POST", "/api/game/shop"): Handler.realm_shop,
    ("POST", DIAGNOSTICS): Handler.diagnostics,
}


class WebServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, world):
        self.world = world
        self.game_port = 0
        self.slots = threading.BoundedSemaphore(MAX_HTTP)
        super().__init__(("127.0.0.1", port), Handler)

    def process_request(self, request, client_address):
        if not self.slots.acquire(blocking=False):
            self.world.log.write("event", event="http.refused", reason="too many connections")
            self.shutdown_request(request)
            return
        try:
            super().process_request(request, client_address)
        except Exception:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()

    def handle_error(self, request, client_address):
        pass  # a client that hangs up or refuses the certificate ends only its own connection
