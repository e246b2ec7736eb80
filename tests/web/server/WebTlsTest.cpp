// The server under TLS, with a certificate the test makes itself.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <string>

#include "tests/support/TempDir.h"
#include "tests/web/server/ServerHarness.h"
#include "web/WebServer.h"

namespace {

// The one page the server serves, at the root path.
const WebPageFile kPage[] = {{"/", "text/html; charset=utf-8", "<!doctype html>"}};
const std::string kKey = "fedcba9876543210fedcba9876543210";

// A self-signed certificate for 127.0.0.1 and its key, written as PEM files. Returns false when OpenSSL refused.
bool WriteCertificate(const std::string& certPath, const std::string& keyPath)
{
    // Either the key or the certificate may be null here; ok stays false then, and every later
    // step is skipped.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key != nullptr && cert != nullptr;
    if (ok) {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        // The certificate is valid from now for 3600 seconds, which covers a test run.
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        ok = X509_sign(cert, key, EVP_sha256()) > 0;
    }
    // The files are opened only after signing succeeded; a null BIO makes ok false before any
    // write.
    BIO* certFile = ok ? BIO_new_file(certPath.c_str(), "w") : nullptr;
    BIO* keyFile = ok ? BIO_new_file(keyPath.c_str(), "w") : nullptr;
    ok = ok && certFile != nullptr && keyFile != nullptr && PEM_write_bio_X509(certFile, cert) == 1 &&
         PEM_write_bio_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Cleanup runs on every path, whether or not an earlier step failed.
    BIO_free(certFile);
    BIO_free(keyFile);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

class WebTlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.Ok());
        ASSERT_TRUE(WriteCertificate(m_dir.File("cert.pem"), m_dir.File("key.pem")));
    }
    CWebServer::Options Options() const
    {
        CWebServer::Options options;
        options.m_page = kPage;
        options.m_key = kKey;
        options.m_loopbackHost = false;
        options.m_tlsCertificate = m_dir.File("cert.pem");
        options.m_tlsKey = m_dir.File("key.pem");
        return options;
    }
    static WebResponse Info(const WebRequest&)
    {
        WebResponse answer;
        answer.m_body = "{\"tls\": true}";
        return answer;
    }

    TempDir m_dir;
};

TEST_F(WebTlsTest, KeyCookieSecure_AnswersOverTls_PlainHttpRefused)
{
    RunningServer server(Options(), Info);
    ASSERT_TRUE(server.Bound()) << server.Error();
    httplib::SSLClient client("127.0.0.1", server.Port());
    // The certificate is self-signed, so verifying it would reject the connection.
    client.enable_server_certificate_verification(false);
    client.set_read_timeout(std::chrono::seconds(60));
    // The key in the query is answered with a 303 redirect that sets the cookie, here with Secure
    // because the connection uses TLS.
    const auto first = client.Get(("/?key=" + kKey).c_str());
    ASSERT_TRUE(first) << httplib::to_string(first.error());
    EXPECT_EQ(first->status, 303);
    EXPECT_EQ(first->get_header_value("Set-Cookie"),
              "kolvane_key=" + kKey + "; HttpOnly; SameSite=Strict; Path=/; Secure");
    const auto info = client.Get("/api/info", {{"Cookie", "kolvane_key=" + kKey}});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, 200);
    EXPECT_EQ(info->body, "{\"tls\": true}");

    // Plain HTTP on the TLS port gets no answer, and the server goes on answering.
    RawConnection plain(server.Port());
    // Plain HTTP sent to the TLS port: the handler's body must not come back.
    ASSERT_TRUE(plain.Send("GET /api/info HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + kKey + "\r\n\r\n"));
    EXPECT_EQ(plain.ReadToEnd().find("{\"tls\""), std::string::npos);
    // The same TLS client still gets 200 afterwards, so the failed plain connection left the
    // server running.
    const auto again = client.Get("/api/info", {{"Authorization", "Bearer " + kKey}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
}

TEST_F(WebTlsTest, UnusableFiles_BindRefusedNamingThem)
{
    const std::string other = m_dir.File("other-key.pem");
    // A second pair with its own key, so that this key does not match cert.pem.
    ASSERT_TRUE(WriteCertificate(m_dir.File("other-cert.pem"), other));
    struct Case {
        const char* name;
        std::string cert;
        std::string key;
    };
    const Case cases[] = {
        {"CertificateMissing", m_dir.File("none.pem"), m_dir.File("key.pem")},
        {"KeyMissing", m_dir.File("cert.pem"), m_dir.File("none.pem")},
        {"KeyOfAnotherCertificate", m_dir.File("cert.pem"), other},
        {"KeyGivenAsCertificate", m_dir.File("key.pem"), m_dir.File("key.pem")},
    };
    for (const Case& c : cases) {
        CWebServer::Options options = Options();
        options.m_tlsCertificate = c.cert;
        options.m_tlsKey = c.key;
        CWebServer server(options, Info);
        std::string error;
        EXPECT_FALSE(server.Bind(error)) << c.name;
        // Each failure message must contain the certificate path of that case; for
        // KeyGivenAsCertificate this is key.pem.
        EXPECT_NE(error.find(c.cert), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(server.Port(), 0) << c.name;
    }
}

} // namespace
