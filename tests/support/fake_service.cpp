/*
 * Answers HTTP requests on a loopback port, either with replies a test has scripted or from
 * in-memory pipelines, run settings, share settings, share codes and accounts. A request enters
 * Impl::serve, which logs it and looks for a scripted reply; without one, Impl::route runs the
 * handler of the first table entry that matches. Handlers run with the mutex held, and the public
 * methods that read or seed the same state take that mutex too, so handlers and Impl helpers must
 * not lock it again. The request callbacks must be registered before the listener is created, and
 * the listener must stop before the state is destroyed.
 */
#include "fake_service.h"

#include "loopback_listener.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <httplib.h>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

namespace plenwick {

using nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// The answer of a stateful route. Unlike a scripted Reply it has no delay and cannot cut the
// connection.
struct Outcome {
    int status = 200;
    std::string body;
};

Outcome jsonOutcome(const ordered_json &body)
{
    return { 200, body.dump() };
}

// Handlers return copies of these. The bodies are bare words rather than JSON, so Request-style
// parsing of an error body yields no value.
const Outcome notFound { 404, "not found" };
const Outcome badRequest { 400, "bad request" };
const Outcome unauthorized { 401, "unauthorized" };

// Builds the key of the scripted replies, such as "POST /v1/pipelines". Lookup is an exact,
// case-sensitive match, so the method must be given in capitals and a path with an id must name
// that id.
std::string routeKey(const std::string &method, const std::string &path)
{
    return method + ' ' + path;
}

std::string toStd(const QString &text)
{
    return text.toStdString();
}

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// Turns a parse failure into nullopt instead of an exception on a serving thread. An empty body is
// a failure too, while the text "null" parses and gives a value.
std::optional<ordered_json> parseJson(const std::string &text)
{
    ordered_json value = ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

} // namespace

// Lowering the name is enough to ignore case, because serve stores the header names in lower case.
QString FakeService::Request::header(const QString &name) const
{
    return headers.value(name.toLower());
}

ordered_json FakeService::Request::json() const
{
    return ordered_json::parse(body.toStdString(), nullptr, /*allow_exceptions=*/false);
}

// Used by sharedPipeline when no settings are stored for the pipeline. getShare and shareConfig do
// not fall back to it; they report that there are none.
ordered_json FakeService::defaultShare()
{
    return { { "enable", false }, { "inputType", "file" }, { "rowCount", 100 },
        { "variables", ordered_json::object() }, { "canClone", true } };
}

class FakeService::Impl {
public:
    // The signed-in routes address a pipeline by id, the public share read by uid. Run settings
    // and share settings live in separate maps keyed by id, so they can exist without a pipeline.
    struct StoredPipeline {
        std::string id;
        std::string uid;
        ordered_json data;
        bool listed = true; // false: another owner's, reached only through its share
    };

    // One stateful route: method, path pattern (its groups are the ids) and what it does.
    struct Route {
        const char *method;
        std::regex pattern;
        // Takes effect only while requireSignIn is set. The "/v1/accounts/me" routes leave it
        // false because their handlers look up the token themselves and answer 401 whatever that
        // setting is.
        bool needsSignIn;
        Outcome (Impl::*handle)(const std::smatch &match, const Request &request);
    };

    explicit Impl(std::chrono::seconds lifetime);
    ~Impl();

    void stop();
    void serve(const httplib::Request &in, httplib::Response &out);
    // Waits out a scripted delay; false when the service stopped meanwhile.
    bool waitFor(std::chrono::milliseconds delay);
    Outcome route(const Request &request);
    bool signedIn(const Request &request) const;

    Outcome listPipelines(const std::smatch &, const Request &);
    Outcome createPipeline(const std::smatch &, const Request &request);
    Outcome updatePipeline(const std::smatch &match, const Request &request);
    Outcome deletePipeline(const std::smatch &match, const Request &);
    Outcome sharePipeline(const std::smatch &match, const Request &);
    Outcome sharedPipeline(const std::smatch &match, const Request &);
    Outcome createFromShare(const std::smatch &match, const Request &);
    Outcome getRuntime(const std::smatch &match, const Request &);
    Outcome putRuntime(const std::smatch &match, const Request &request);
    Outcome getShare(const std::smatch &match, const Request &);
    Outcome putShare(const std::smatch &match, const Request &request);
    Outcome createAccount(const std::smatch &, const Request &request);
    Outcome getAccount(const std::smatch &, const Request &request);
    Outcome deleteAccount(const std::smatch &, const Request &request);

    // The pointer goes into the pipelines vector, so it must not be used after a pipeline is added
    // or erased. Null when the id is unknown.
    StoredPipeline *findPipeline(const std::string &id);
    std::string addPipeline(const std::string &id, const ordered_json &data);
    static std::string bearerToken(const Request &request);

    httplib::Server server;
    std::unique_ptr<test::LoopbackListener> listener; // once the handlers are in place
    // Set once in the constructor, so baseAddress() and port() read it without the mutex, and it
    // keeps its value after stop().
    int port = 0;

    // Everything below is shared with the serving threads and guarded by `mutex`.
    mutable std::mutex mutex;
    std::vector<Request> log;
    int inFlight = 0;
    int peakInFlight = 0;
    std::map<std::string, std::deque<Reply>> queued;
    std::map<std::string, Reply> standing;
    bool requireSignIn = false;
    std::map<std::string, Account> accounts;
    std::vector<StoredPipeline> pipelines;
    std::map<std::string, ordered_json> runtimes;
    std::map<std::string, ordered_json> shares;
    // From share code to pipeline id. Deleting a pipeline leaves its codes here, so a code can
    // name an id that no longer exists.
    std::map<std::string, std::string> shareCodes;
    int nextShareCode = 1;
    int nextCopy = 1;

    static const std::vector<Route> &routes();

private:
};

// The table is built once, on first use, and then only read, so serving threads can search it
// without the mutex. A new handler needs an entry here to be reached.
const std::vector<FakeService::Impl::Route> &FakeService::Impl::routes()
{
    // Order matters: the share paths come before the plain pipeline paths.
    static const std::vector<Route> table {
        { "GET", std::regex("/v1/pipelines"), true, &Impl::listPipelines },
        { "POST", std::regex("/v1/pipelines"), true, &Impl::createPipeline },
        { "GET", std::regex("/v1/pipelines/share/([^/]+)"), false, &Impl::sharedPipeline },
        { "POST", std::regex("/v1/pipelines/share/([^/]+)"), true, &Impl::createFromShare },
        { "POST", std::regex("/v1/pipelines/([^/]+)/share"), true, &Impl::sharePipeline },
        { "POST", std::regex("/v1/pipelines/([^/]+)"), true, &Impl::updatePipeline },
        { "DELETE", std::regex("/v1/pipelines/([^/]+)"), true, &Impl::deletePipeline },
        { "GET", std::regex("/v1/runtimes/([^/]+)"), true, &Impl::getRuntime },
        { "POST", std::regex("/v1/runtimes/([^/]+)"), true, &Impl::putRuntime },
        { "GET", std::regex("/v1/share/([^/]+)"), true, &Impl::getShare },
        { "POST", std::regex("/v1/share/([^/]+)"), true, &Impl::putShare },
        { "POST", std::regex("/v1/accounts"), false, &Impl::createAccount },
        { "GET", std::regex("/v1/accounts/me"), false, &Impl::getAccount },
        { "DELETE", std::regex("/v1/accounts/me"), false, &Impl::deleteAccount },
    };
    return table;
}

FakeService::Impl::Impl(std::chrono::seconds lifetime)
{
    // One request per connection: the client never sits on an idle connection, so stopping
    // is immediate and a dropped connection is never mistaken for a stale one.
    server.set_keep_alive_max_count(1);
    server.set_read_timeout(5);
    server.set_write_timeout(5);
    // Larger bodies are refused by httplib itself before serve runs, so they do not show up in the
    // request log.
    server.set_payload_max_length(8 * 1024 * 1024);
    auto handler = [this](const httplib::Request &in, httplib::Response &out) { serve(in, out); };
    // Catching every path lets serve log unknown paths as well and lets a test script a reply for
    // a path that has no route.
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);

    listener = std::make_unique<test::LoopbackListener>(server, lifetime, "the stand-in service");
    port = listener->port();
}

// Members are destroyed in reverse order, so the mutex and the maps would go before the listener.
// Stopping in the destructor body comes ahead of all of them.
FakeService::Impl::~Impl()
{
    stop();
}

// Must be called without the mutex: a request still being answered needs it to leave the in-flight
// count.
void FakeService::Impl::stop()
{
    listener->stop();
}

bool FakeService::Impl::waitFor(std::chrono::milliseconds delay)
{
    return listener->waitFor(delay);
}

void FakeService::Impl::serve(const httplib::Request &in, httplib::Response &out)
{
    Request request;
    request.receivedAt = std::chrono::steady_clock::now();
    request.method = fromStd(in.method);
    request.path = fromStd(in.path);
    // The map holds one value per name, so a header sent several times is recorded with a single
    // value.
    for (const auto &[name, value] : in.headers)
        request.headers.insert(fromStd(name).toLower(), fromStd(value));
    request.body = QByteArray::fromStdString(in.body);

    std::optional<Reply> scripted;
    {
        // Logging, counting and picking the reply happen in one locked step, so parallel requests
        // cannot take the same queued reply. The lock ends before any delay is waited out;
        // otherwise one delayed reply would hold up every other request.
        std::lock_guard lock(mutex);
        log.push_back(request);
        peakInFlight = std::max(peakInFlight, ++inFlight);
        const std::string key = routeKey(in.method, in.path);
        // A used-up queue stays in the map as an empty deque, hence the second check. With replies
        // A and B queued and S standing, four requests get A, B, S, S.
        if (auto it = queued.find(key); it != queued.end() && !it->second.empty()) {
            scripted = it->second.front();
            it->second.pop_front();
        } else if (auto standingIt = standing.find(key); standingIt != standing.end()) {
            scripted = standingIt->second;
        }
    }

    // Takes the request off the in-flight count on every way out of serve, early returns included.
    // It is created after the locked block above has closed, as its destructor locks the same
    // mutex.
    struct LeaveFlight {
        Impl &impl;
        ~LeaveFlight()
        {
            std::lock_guard lock(impl.mutex);
            --impl.inFlight;
        }
    } leave { *this };

    if (!scripted) {
        const Outcome outcome = route(request);
        out.status = outcome.status;
        out.set_content(outcome.body, "application/json");
        return;
    }
    // A delayed request still counts as in flight while it waits, which is how a test can make
    // requests overlap and read the peak. If the service stops during the wait, the scripted
    // status and body are dropped for a 503.
    if (scripted->delay.count() > 0 && !waitFor(scripted->delay)) {
        out.status = 503;
        return;
    }
    out.status = scripted->status;
    if (scripted->drop) {
        // At least one byte is promised even for an empty body, so the reply is incomplete in
        // either case.
        const size_t length = std::max<qsizetype>(scripted->body.size(), 1);
        // Returning false from the provider makes httplib give up after the headers, which closes
        // the connection with the promised bytes unsent.
        out.set_content_provider(
            length, "application/json", [](size_t, size_t, httplib::DataSink &) { return false; });
        return;
    }
    out.set_content(scripted->body.toStdString(), "application/json");
}

// The match refers into the local path string, which therefore has to live until the handler
// returns.
Outcome FakeService::Impl::route(const Request &request)
{
    const std::string method = toStd(request.method);
    const std::string path = toStd(request.path);
    for (const Route &candidate : routes()) {
        std::smatch match;
        // regex_match needs the whole path, and an id group takes no slash. So POST
        // "/v1/pipelines/p1/share" does not match the update pattern, and a trailing slash matches
        // nothing.
        if (method != candidate.method || !std::regex_match(path, match, candidate.pattern))
            continue;
        // Held through both the sign-in check and the handler, so each stateful request is atomic
        // towards the others and towards the test's own calls.
        std::lock_guard lock(mutex);
        if (candidate.needsSignIn && requireSignIn && !signedIn(request))
            return unauthorized;
        return (this->*candidate.handle)(match, request);
    }
    return notFound;
}

// Skips the 7 characters of "Bearer ", so "Bearer abc" gives "abc". A missing header or another
// scheme gives an empty string; the scheme is compared with its case.
std::string FakeService::Impl::bearerToken(const Request &request)
{
    const QString authorization = request.header(u"Authorization"_s);
    if (!authorization.startsWith(u"Bearer "_s))
        return {};
    return toStd(authorization.mid(7));
}

// Reads the accounts without locking; route calls it with the mutex already held.
bool FakeService::Impl::signedIn(const Request &request) const
{
    const std::string token = bearerToken(request);
    return !token.empty() && accounts.count(token) > 0;
}

FakeService::Impl::StoredPipeline *FakeService::Impl::findPipeline(const std::string &id)
{
    for (StoredPipeline &pipeline : pipelines) {
        if (pipeline.id == id)
            return &pipeline;
    }
    return nullptr;
}

// Makes the uid from the id, so "p1" gets "uid-p1". It does not look for an existing id;
// createPipeline does that before calling.
std::string FakeService::Impl::addPipeline(const std::string &id, const ordered_json &data)
{
    pipelines.push_back({ id, "uid-" + id, data });
    return pipelines.back().uid;
}

Outcome FakeService::Impl::listPipelines(const std::smatch &, const Request &)
{
    // Starting from an explicit array makes an empty list come out as "[]" rather than "null".
    ordered_json list = ordered_json::array();
    for (const StoredPipeline &pipeline : pipelines) {
        if (pipeline.listed)
            list.push_back(
                { { "id", pipeline.id }, { "uid", pipeline.uid }, { "data", pipeline.data } });
    }
    return jsonOutcome(list);
}

Outcome FakeService::Impl::createPipeline(const std::smatch &, const Request &request)
{
    const auto body = parseJson(request.body.toStdString());
    // The checks must come before the reads below: indexing a const JSON object with a missing key
    // is undefined. "data" may be any JSON value, null included.
    if (!body || !body->is_object() || !body->contains("id") || !(*body)["id"].is_string()
        || !body->contains("data"))
        return badRequest;
    const std::string id = (*body)["id"];
    if (findPipeline(id))
        return { 409, "conflict" };
    const std::string uid = addPipeline(id, (*body)["data"]);
    return jsonOutcome({ { "id", id }, { "uid", uid } });
}

// The whole body becomes the new data, whereas createPipeline takes the "data" member of its body.
// An unknown id gives 404 even when the body would not parse.
Outcome FakeService::Impl::updatePipeline(const std::smatch &match, const Request &request)
{
    StoredPipeline *pipeline = findPipeline(match[1]);
    if (!pipeline)
        return notFound;
    const auto body = parseJson(request.body.toStdString());
    if (!body)
        return badRequest;
    pipeline->data = *body;
    return jsonOutcome(ordered_json::object());
}

Outcome FakeService::Impl::deletePipeline(const std::smatch &match, const Request &)
{
    const std::string id = match[1];
    const auto before = pipelines.size();
    std::erase_if(pipelines, [&](const StoredPipeline &pipeline) { return pipeline.id == id; });
    if (pipelines.size() == before)
        return notFound;
    // The settings are keyed by id, so leaving them would hand them to a later pipeline created
    // with the same id.
    runtimes.erase(id);
    shares.erase(id);
    return jsonOutcome(ordered_json::object());
}

// Each call makes a new code, also for a pipeline that already has one, and the earlier codes keep
// working.
Outcome FakeService::Impl::sharePipeline(const std::smatch &match, const Request &)
{
    if (!findPipeline(match[1]))
        return notFound;
    char code[8];
    // The remainder keeps the number to four digits, so the code and its terminator take 6 of the
    // 8 bytes. The first code is "c0001".
    std::snprintf(code, sizeof code, "c%04d", nextShareCode++ % 10000);
    shareCodes[code] = match[1];
    return jsonOutcome({ { "token", code } });
}

// The path segment is a uid here, while POST on the same path takes a share code
// (createFromShare). Unlisted pipelines are found as well.
Outcome FakeService::Impl::sharedPipeline(const std::smatch &match, const Request &)
{
    for (const StoredPipeline &pipeline : pipelines) {
        if (pipeline.uid != match[1].str())
            continue;
        const auto share = shares.find(pipeline.id);
        return jsonOutcome({ { "data", pipeline.data },
            { "share", share == shares.end() ? defaultShare() : share->second } });
    }
    return notFound;
}

Outcome FakeService::Impl::createFromShare(const std::smatch &match, const Request &)
{
    const auto code = shareCodes.find(match[1]);
    // Two lookups can fail: the code may be unknown, or its pipeline may have been deleted since.
    // Both give 404.
    const StoredPipeline *source = code == shareCodes.end() ? nullptr : findPipeline(code->second);
    if (!source)
        return notFound;
    char id[8];
    std::snprintf(id, sizeof id, "k%05d", nextCopy++ % 100000);
    // Copied out first because source points into the vector that addPipeline grows. Only the data
    // is carried over; the copy starts without run or share settings. The first copy is "k00001"
    // with uid "uid-k00001".
    const ordered_json data = source->data;
    const std::string uid = addPipeline(id, data);
    return jsonOutcome({ { "id", id }, { "uid", uid } });
}

Outcome FakeService::Impl::getRuntime(const std::smatch &match, const Request &)
{
    const auto it = runtimes.find(match[1]);
    return it == runtimes.end() ? notFound : jsonOutcome(it->second);
}

// Stores the settings under the id without looking for a pipeline, replacing earlier ones as a
// whole rather than merging.
Outcome FakeService::Impl::putRuntime(const std::smatch &match, const Request &request)
{
    const auto body = parseJson(request.body.toStdString());
    if (!body)
        return badRequest;
    runtimes[match[1]] = *body;
    return jsonOutcome(ordered_json::object());
}

Outcome FakeService::Impl::getShare(const std::smatch &match, const Request &)
{
    const auto it = shares.find(match[1]);
    return it == shares.end() ? notFound : jsonOutcome(it->second);
}

Outcome FakeService::Impl::putShare(const std::smatch &match, const Request &request)
{
    const auto body = parseJson(request.body.toStdString());
    if (!body)
        return badRequest;
    shares[match[1]] = *body;
    return jsonOutcome(ordered_json::object());
}

Outcome FakeService::Impl::createAccount(const std::smatch &, const Request &request)
{
    const auto body = parseJson(request.body.toStdString());
    if (!body || !body->is_object() || !body->contains("token") || !(*body)["token"].is_string()
        || (*body)["token"].get<std::string>().empty())
        return badRequest;
    const std::string token = (*body)["token"];
    // Posting a known token again returns the account as it stands: one seeded with 5 tokens still
    // has 5, not the starting 100.
    if (!accounts.count(token))
        accounts[token] = Account { u"user@example.com"_s, 100, false };
    const Account &account = accounts[token];
    return jsonOutcome({ { "email", toStd(account.email) }, { "tokens", account.tokens },
        { "pro", account.pro } });
}

// Without a bearer token the lookup uses an empty key, which createAccount refuses to store.
Outcome FakeService::Impl::getAccount(const std::smatch &, const Request &request)
{
    const auto it = accounts.find(bearerToken(request));
    if (it == accounts.end())
        return unauthorized;
    const Account &account = it->second;
    return jsonOutcome({ { "email", toStd(account.email) }, { "tokens", account.tokens },
        { "pro", account.pro } });
}

// Pipelines record no account, so they and their settings stay after the account is gone.
Outcome FakeService::Impl::deleteAccount(const std::smatch &, const Request &request)
{
    if (!accounts.erase(bearerToken(request)))
        return unauthorized;
    return jsonOutcome(ordered_json::object());
}

FakeService::FakeService(std::chrono::seconds lifetime) : m_impl(std::make_unique<Impl>(lifetime))
{
}

FakeService::~FakeService() = default;

QString FakeService::baseAddress() const
{
    return u"http://127.0.0.1:%1"_s.arg(m_impl->port);
}

int FakeService::port() const
{
    return m_impl->port;
}

void FakeService::stop()
{
    m_impl->stop();
}

void FakeService::queueReply(const QString &method, const QString &path, Reply reply)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->queued[routeKey(toStd(method), toStd(path))].push_back(std::move(reply));
}

// Replaces an earlier standing reply for the same method and path. Replies still queued for it go
// out first.
void FakeService::setReply(const QString &method, const QString &path, Reply reply)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->standing[routeKey(toStd(method), toStd(path))] = std::move(reply);
}

void FakeService::clearReplies()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->queued.clear();
    m_impl->standing.clear();
}

std::vector<FakeService::Request> FakeService::requests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->log;
}

// Filters the copy made by requests(), which takes the lock itself; locking here as well would
// deadlock. The entries are moved out of that copy, so the log is untouched.
std::vector<FakeService::Request> FakeService::requests(
    const QString &method, const QString &path) const
{
    std::vector<Request> matching;
    for (Request &request : requests()) {
        if (request.method == method && request.path == path)
            matching.push_back(std::move(request));
    }
    return matching;
}

int FakeService::requestCount() const
{
    std::lock_guard lock(m_impl->mutex);
    return int(m_impl->log.size());
}

void FakeService::clearRequests()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->log.clear();
    // Starting again from zero would miss requests still being answered: with two held back, the
    // peak restarts at 2.
    m_impl->peakInFlight = m_impl->inFlight;
}

int FakeService::peakInFlight() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->peakInFlight;
}

void FakeService::setRequireSignIn(bool require)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireSignIn = require;
}

// Overwrites the account of a known token, unlike the POST route, which keeps it.
void FakeService::addAccount(const QString &token, Account account)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->accounts[toStd(token)] = std::move(account);
}

std::optional<FakeService::Account> FakeService::account(const QString &token) const
{
    std::lock_guard lock(m_impl->mutex);
    const auto it = m_impl->accounts.find(toStd(token));
    if (it == m_impl->accounts.end())
        return std::nullopt;
    return it->second;
}

ordered_json FakeService::pipelines() const
{
    std::lock_guard lock(m_impl->mutex);
    ordered_json list = ordered_json::array();
    for (const Impl::StoredPipeline &pipeline : m_impl->pipelines) {
        if (pipeline.listed)
            list.push_back(
                { { "id", pipeline.id }, { "uid", pipeline.uid }, { "data", pipeline.data } });
    }
    return list;
}

QString FakeService::addPipeline(const QString &id, const ordered_json &data)
{
    std::lock_guard lock(m_impl->mutex);
    return fromStd(m_impl->addPipeline(toStd(id), data));
}

// Being unlisted keeps it out of pipelines() and the list route. The uid is free to choose here
// and need not derive from the id.
void FakeService::addSharedPipeline(
    const QString &uid, const QString &id, const ordered_json &data, const ordered_json &share)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->pipelines.push_back({ toStd(id), toStd(uid), data, false });
    m_impl->shares[toStd(id)] = share;
}

// Returns nullopt when nothing is stored, which a test can tell apart from a stored JSON null.
std::optional<ordered_json> FakeService::runtime(const QString &id) const
{
    std::lock_guard lock(m_impl->mutex);
    const auto it = m_impl->runtimes.find(toStd(id));
    if (it == m_impl->runtimes.end())
        return std::nullopt;
    return it->second;
}

void FakeService::setRuntime(const QString &id, const ordered_json &config)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->runtimes[toStd(id)] = config;
}

std::optional<ordered_json> FakeService::shareConfig(const QString &id) const
{
    std::lock_guard lock(m_impl->mutex);
    const auto it = m_impl->shares.find(toStd(id));
    if (it == m_impl->shares.end())
        return std::nullopt;
    return it->second;
}

void FakeService::setShareConfig(const QString &id, const ordered_json &share)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->shares[toStd(id)] = share;
}

// Answers from the codes alone, so it still gives the id after that pipeline was deleted.
std::optional<QString> FakeService::sharedPipelineId(const QString &code) const
{
    std::lock_guard lock(m_impl->mutex);
    const auto it = m_impl->shareCodes.find(toStd(code));
    if (it == m_impl->shareCodes.end())
        return std::nullopt;
    return fromStd(it->second);
}

} // namespace plenwick
