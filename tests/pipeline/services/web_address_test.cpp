#include "pipeline/services/deployment_settings.h"
#include "pipeline/services/web_address.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

struct DisplayCase {
    const char *name;
    QString address;
    QString shown;
};

void PrintTo(const DisplayCase &c, std::ostream *out)
{
    *out << c.name;
}

class AddressDisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(AddressDisplay, DropsUserInformationQueryAndFragment)
{
    const DisplayCase &c = GetParam();
    EXPECT_EQ(addressForDisplay(c.address), c.shown);
    const QUrl url(c.address);
    if (url.isValid()) {
        EXPECT_EQ(addressForDisplay(url), c.shown);
    }
}

INSTANTIATE_TEST_SUITE_P(WebAddress, AddressDisplay,
    testing::Values(DisplayCase { "plain", u"https://api.example.com/v1/x"_s,
                        u"https://api.example.com/v1/x"_s },
        DisplayCase { "userAndPassword", u"http://user:secret@127.0.0.1:8080/x"_s,
            u"http://127.0.0.1:8080/x"_s },
        DisplayCase { "userOnly", u"https://user@host.example/"_s, u"https://host.example/"_s },
        DisplayCase {
            "query", u"https://host.example/x?token=abc&b=1"_s, u"https://host.example/x"_s },
        DisplayCase {
            "fragment", u"https://host.example/x#key=abc"_s, u"https://host.example/x"_s },
        DisplayCase { "everything", u"http://u:p@h.example:1/a/b?token=abc#f"_s,
            u"http://h.example:1/a/b"_s },
        // An @ in the path is not user information.
        DisplayCase {
            "atInThePath", u"https://host.example/@name"_s, u"https://host.example/@name"_s },
        DisplayCase { "unparsablePort", u"http://user:secret@host.example:99999/x?token=abc"_s,
            u"http://host.example:99999/x"_s }),
    [](const auto &info) { return std::string(info.param.name); });

struct RedactCase {
    const char *name;
    QString text;
    QString redacted;
};

void PrintTo(const RedactCase &c, std::ostream *out)
{
    *out << c.name;
}

class AddressesInText : public testing::TestWithParam<RedactCase> {};

TEST_P(AddressesInText, AreShownWithoutTheirSecrets)
{
    EXPECT_EQ(withAddressesRedacted(GetParam().text), GetParam().redacted);
}

INSTANTIATE_TEST_SUITE_P(WebAddress, AddressesInText,
    testing::Values(RedactCase { "none", u"Connection refused"_s, u"Connection refused"_s },
        RedactCase { "qtTransferText",
            u"Error transferring http://user:secret@127.0.0.1:9/x?token=abc - server replied: "
            "Internal Server Error"_s,
            u"Error transferring http://127.0.0.1:9/x - server replied: Internal Server Error"_s },
        RedactCase { "quoted", u"source was \"https://u:p@h.example/?k=1\"; port = 0"_s,
            u"source was \"https://h.example/\"; port = 0"_s },
        RedactCase { "two",
            u"from http://a:b@one.example/x?q=1 to https://two.example/y?token=abc"_s,
            u"from http://one.example/x to https://two.example/y"_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WebAddress, AKnownAddressIsFoundInEveryFormQtWrites)
{
    // A password with a space in it ends no quoted address early when the address is known.
    const QUrl address(u"http://user:se%20cret@127.0.0.1:9/x?token=abc"_s);
    for (const QString &form : { address.toString(), address.toString(QUrl::FullyEncoded),
             address.toDisplayString(), QString::fromUtf8(address.toEncoded()) }) {
        const QString redacted = withAddressesRedacted(u"at "_s + form + u" - failed"_s, address);
        EXPECT_EQ(redacted, u"at http://127.0.0.1:9/x - failed"_s) << form.toStdString();
    }
}

struct LoopbackCase {
    const char *name;
    QString address;
    bool loopback;
};

void PrintTo(const LoopbackCase &c, std::ostream *out)
{
    *out << c.name;
}

class LoopbackHosts : public testing::TestWithParam<LoopbackCase> {};

TEST_P(LoopbackHosts, AreThisMachineOnly)
{
    EXPECT_EQ(isLoopbackHost(QUrl(GetParam().address)), GetParam().loopback);
}

INSTANTIATE_TEST_SUITE_P(WebAddress, LoopbackHosts,
    testing::Values(LoopbackCase { "localhost", u"http://localhost:8080"_s, true },
        LoopbackCase { "localhostInCapitals", u"http://LOCALHOST/"_s, true },
        LoopbackCase { "ipv4", u"http://127.0.0.1:8080"_s, true },
        LoopbackCase { "ipv4Range", u"http://127.45.6.7/"_s, true },
        LoopbackCase { "ipv6", u"http://[::1]:8080/"_s, true },
        LoopbackCase { "privateNetwork", u"http://10.0.0.1/"_s, false },
        LoopbackCase { "anyAddress", u"http://0.0.0.0/"_s, false },
        LoopbackCase { "nameThatStartsLikeIt", u"http://127.0.0.1.example.com/"_s, false },
        LoopbackCase { "localhostSubdomain", u"http://localhost.example.com/"_s, false },
        LoopbackCase { "remote", u"http://api.example.com/"_s, false }),
    [](const auto &info) { return std::string(info.param.name); });

// --- The services that receive passwords and the session token.

struct TransportCase {
    const char *name;
    const char *key;
    QString address;
    bool accepted;
};

void PrintTo(const TransportCase &c, std::ostream *out)
{
    *out << c.name;
}

class SecretCarryingServices : public testing::TestWithParam<TransportCase> {};

TEST_P(SecretCarryingServices, AreHttpsUnlessOnThisMachine)
{
    const TransportCase &c = GetParam();
    const std::string text
        = std::string("{\"") + c.key + "\": \"" + c.address.toStdString() + "\"}";
    QTemporaryDir folder;
    const QString path = folder.filePath(u"deployment.json"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.c_str());
    file.close();

    QStringList problems;
    const DeploymentSettings loaded = loadDeploymentSettings(path, &problems);
    const QString chosen = std::string(c.key) == "restBaseAddress" ? loaded.restBaseAddress
                                                                   : loaded.identityBaseAddress;
    if (c.accepted) {
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        EXPECT_EQ(chosen, c.address);
        return;
    }
    // Refused as a whole, as any other bad address: the built-in settings stay.
    EXPECT_EQ(loaded.restBaseAddress, DeploymentSettings().restBaseAddress);
    EXPECT_EQ(loaded.identityBaseAddress, DeploymentSettings().identityBaseAddress);
    ASSERT_EQ(problems.size(), 1);
    const QString &reason = problems.first();
    EXPECT_TRUE(reason.contains(QString::fromLatin1(c.key))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(u"https"_s)) << reason.toStdString();
    EXPECT_FALSE(reason.contains(QUrl(c.address).host())) << "the reason names no value";
}

INSTANTIATE_TEST_SUITE_P(DeploymentSettings, SecretCarryingServices,
    testing::Values(
        TransportCase { "restHttps", "restBaseAddress", u"https://api.plenwick.test"_s, true },
        TransportCase { "restHttpLoopback", "restBaseAddress", u"http://127.0.0.1:8080"_s, true },
        TransportCase { "restHttpLocalhost", "restBaseAddress", u"http://localhost:8080"_s, true },
        TransportCase { "restHttpIpv6Loopback", "restBaseAddress", u"http://[::1]:8080"_s, true },
        TransportCase { "restHttpRemote", "restBaseAddress", u"http://api.plenwick.test"_s, false },
        TransportCase { "restHttpPrivate", "restBaseAddress", u"http://10.1.2.3:8080"_s, false },
        TransportCase {
            "identityHttps", "identityBaseAddress", u"https://id.plenwick.test"_s, true },
        TransportCase {
            "identityHttpLoopback", "identityBaseAddress", u"http://127.0.0.1:4433"_s, true },
        TransportCase {
            "identityHttpRemote", "identityBaseAddress", u"http://id.plenwick.test"_s, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DeploymentSettings, PagesMayStillBePlainHttp)
{
    // Web pages and the image host carry no password or token.
    const auto settings = DeploymentSettings::fromJsonText(
        R"({"productSite": "http://www.plenwick.test", "imageHostBaseAddress":
            "http://images.plenwick.test"})");
    EXPECT_EQ(settings.productSite, u"http://www.plenwick.test"_s);
    EXPECT_EQ(settings.imageHostBaseAddress, u"http://images.plenwick.test"_s);
}

} // namespace
} // namespace plenwick
