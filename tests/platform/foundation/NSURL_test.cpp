#include "NorvikCore/platform/foundation/NSURL.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "NorvikCore/platform/archives/NSKeyedArchiver.h"
#include "NorvikCore/platform/archives/NSKeyedUnarchiver.h"
#include "NorvikCore/platform/collections/NSSet.h"
#include "tests/support/InChild.h"
#include "tests/support/TemporaryFolder.h"

namespace norvik {
namespace {

using norvik::test::TemporaryFolder;

NSString file(const char* path) { return NSURL::fileURLWithPath(path, false)->absoluteString(); }

TEST(NSURL, HeaderExample) {
  const Ref<NSURL> url = NSURL::fileURLWithPath("/home/pat/Pay/April \u00A3.csv", false);
  EXPECT_EQ(url->absoluteString(), "file:///home/pat/Pay/April%20%C2%A3.csv");
  EXPECT_EQ(url->path(), "/home/pat/Pay/April \u00A3.csv");
  const Ref<NSURL> slips = NSURL::URLWithString("HTTPS://Pay.Example.com:443/a/../slips?month=4");
  EXPECT_EQ(slips->absoluteString(), "https://pay.example.com/slips?month=4");
  EXPECT_EQ(NSURL::URLWithString("april.pdf", *slips)->path(), "/april.pdf");
}

TEST(NSURL, BytesThatMayNotStandInAPathAreEncoded) {
  EXPECT_EQ(file("/AZaz09-._~!$&'()*+,;=:@"), "file:///AZaz09-._~!$&'()*+,;=:@");
  EXPECT_EQ(file("/a b?c#d%e\"f<g>h[i]j\\k^l`m{n|o}"),
            "file:///a%20b%3Fc%23d%25e%22f%3Cg%3Eh%5Bi%5Dj%5Ck%5El%60m%7Bn%7Co%7D");
  EXPECT_EQ(file("/a\nb\x7F"), "file:///a%0Ab%7F");
}

TEST(NSURL, ANameThatIsNotUTF8ComesBackAsItWas) {
  const Ref<NSURL> url = NSURL::fileURLWithPath(NSString::fromBytes("/p\xE4y"), false);
  EXPECT_EQ(url->absoluteString(), "file:///p%E4y");
  EXPECT_EQ(url->path().bytes(), "/p\xE4y");
}

TEST(NSURL, AFoldersAddressEndsWithASlashAndItsPathDoesNot) {
  for (const char* path : {"/home/pat", "/home/pat/", "/home/pat//"}) {
    const Ref<NSURL> url = NSURL::fileURLWithPath(path, true);
    EXPECT_EQ(url->absoluteString(), "file:///home/pat/") << path;
    EXPECT_EQ(url->path(), "/home/pat") << path;
    EXPECT_TRUE(url->hasDirectoryPath()) << path;
  }
  EXPECT_EQ(NSURL::fileURLWithPath("/", false)->absoluteString(), "file:///");
  EXPECT_EQ(NSURL::fileURLWithPath("/", false)->path(), "/");
}

TEST(NSURL, WithoutBeingToldItLooksWhatIsThere) {
  const TemporaryFolder folder;
  const NSString there = folder.write("pay.csv");
  EXPECT_TRUE(NSURL::fileURLWithPath(folder.path())->hasDirectoryPath());
  EXPECT_FALSE(NSURL::fileURLWithPath(there)->hasDirectoryPath());
  EXPECT_FALSE(NSURL::fileURLWithPath(folder.path("nothing"))->hasDirectoryPath());
  EXPECT_TRUE(NSURL::fileURLWithPath(folder.path("nothing/"))->hasDirectoryPath());
  EXPECT_FALSE(NSURL::fileURLWithPath(NSString(folder.path()) + "\0"_ns)->hasDirectoryPath());
}

TEST(NSURL, ARelativePathIsTakenFromTheCurrentFolder) {
  RUN_IN_CHILD({
    ASSERT_EQ(chdir("/usr/share"), 0);
    EXPECT_EQ(NSURL::fileURLWithPath("pay/april.csv")->path(), "/usr/share/pay/april.csv");
    EXPECT_EQ(NSURL::fileURLWithPath("")->absoluteString(), "file:///usr/share/");
    EXPECT_EQ(NSURL::fileURLWithPath("../x", false)->path(), "/usr/share/../x");
    EXPECT_EQ(NSURL::fileURLWithPath("~/x", false)->path(), "/usr/share/~/x");
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(NSURL::fileURLWithPath("etc")->absoluteString(), "file:///etc/");
  });
}

// The parts of a URL; "-" for an absent part.
std::string parts(const NSURL& url) {
  const auto part = [](const std::optional<NSString>& text) { return text ? text->str() : std::string("-"); };
  return part(url.scheme()) + " " + part(url.user()) + " " + part(url.password()) + " " + part(url.host()) + " " +
         (url.port() ? std::to_string(*url.port()) : "-") + " " + url.path().str() + " " + part(url.query()) + " " +
         part(url.fragment());
}

/// The URL, or "nothing" if the text is not a URL.
NSString read(std::string_view text) {
  const Ref<NSURL> url = NSURL::URLWithString(NSString::fromBytes(text));
  return url ? url->absoluteString() : "nothing"_ns;
}

TEST(NSURL, AnAddressHasTheseParts) {
  const struct {
    const char *text, *parts;
  } rows[] = {
      {"https://pat:se%20cret@pay.example.com:8443/slips/april%20%C2%A3?month=4&x#top",
       "https pat se%20cret pay.example.com 8443 /slips/april \u00A3 month=4&x top"},
      {"http://example.com", "http - - example.com - / - -"},
      {"http://example.com/?#", "http - - example.com - /  "},
      {"http://@example.com/", "http  - example.com - / - -"},
      {"http://pat:@example.com/", "http pat  example.com - / - -"},
      {"http://[2001:DB8::1]:8080/x/", "http - - 2001:db8::1 8080 /x - -"},
      {"mailto:pat@example.com", "mailto - - - - pat@example.com - -"},
      {"tel:+44-20-7946-0000", "tel - - - - +44-20-7946-0000 - -"},
      {"urn:isbn:0451450523", "urn - - - - isbn:0451450523 - -"},
      {"ldap://host/dc=x?y", "ldap - - host - /dc=x y -"},
      {"data:,", "data - - - - , - -"},
      {"slips/april", "- - - - - slips/april - -"},
      {"example.com", "- - - - - example.com - -"},
      {"//Example.com/x", "- - - example.com - /x - -"},
      {"?month=4", "- - - - -  month=4 -"},
      {"#top", "- - - - -  - top"},
      {"file:///home/pat/April%20%C2%A3.csv", "file - - - - /home/pat/April \u00A3.csv - -"},
      {"file://server/share/x", "file - - server - /share/x - -"},
      {"file:///a?b#c", "file - - - - /a b c"},
  };
  for (const auto& row : rows) {
    const Ref<NSURL> url = NSURL::URLWithString(row.text);
    ASSERT_TRUE(url) << row.text;
    EXPECT_EQ(parts(*url), row.parts) << row.text;
  }
  EXPECT_EQ(NSURL::URLWithString("http://h/a%2Fb/%E4/")->percentEncodedPath(), "/a%2Fb/%E4/");
  EXPECT_TRUE(NSURL::URLWithString("http://h/a/")->hasDirectoryPath());
  EXPECT_FALSE(NSURL::URLWithString("http://h/a")->hasDirectoryPath());
  EXPECT_TRUE(NSURL::URLWithString("http://h")->hasDirectoryPath());
  EXPECT_EQ(NSURL::URLWithString("http://h/a/b.pdf")->lastPathComponent(), "b.pdf");
}

TEST(NSURL, TheseTextsAreAddresses) {
  const struct {
    const char *text, *address;
  } rows[] = {
      {"a", "a"},
      {"a/b:c", "a/b:c"},
      {"http://h/a%20b", "http://h/a%20b"},
      {"http://h/%41%7e", "http://h/%41%7e"},
      {"http://h/;a=b?c=d/e?f#g/h?i", "http://h/;a=b?c=d/e?f#g/h?i"},
      {"http://h:/", "http://h/"},
      {"http://h:0/", "http://h:0/"},
      {"http://h:65535/", "http://h:65535/"},
      {"http://h:00081/", "http://h:81/"},
      {"x-pay+1.0:april", "x-pay+1.0:april"},
      // pasted texts
      {" \t http://h/a\r\n", "http://h/a"},
      {"http://h/long\n\tline", "http://h/longline"},
      {"http:\\\\h\\a\\b?c", "http://h/a/b?c"},
      {"file:\\home\\pat\\", "file:///home/pat/"},
      {"file:/home/pat", "file:///home/pat"},
      {"file://localhost/home/pat", "file:///home/pat"},
      {"file://LOCALHOST/home/pat", "file:///home/pat"},
      {"FILE:///a/../b", "file:///a/../b"},
      {"file:///%61%2E", "file:///a."},
      {"foo:///a/../b", "foo:///a/../b"},
  };
  for (const auto& row : rows) EXPECT_EQ(read(row.text), row.address) << row.text;
}

TEST(NSURL, TheseTextsAreNone) {
  for (const char* text : {"",
                           " ",
                           "\n",
                           "http://h/a b",
                           "http://h/\xC2\xA3",
                           "http://h/%",
                           "http://h/%2",
                           "http://h/%2G",
                           "http://h/a|b",
                           "http://h/<x>",
                           "http://h/\"",
                           "http://h/{x}",
                           "http://h/^",
                           "http://h/`",
                           "http://h/[x]",
                           "http://h/a#b#c",
                           "http://h/?a\\b",
                           "foo:\\a",
                           "\\a",
                           ":a",
                           "1a:b",
                           "a b:c",
                           "http:",
                           "http://",
                           "http:///a",
                           "http:h/a",
                           "http:/h/a",
                           "http://pat@/",
                           "http://:80/",
                           "http://h:65536/",
                           "http://h:8x/",
                           "http://h:-1/",
                           "http://h h/",
                           "http://h%20h/",
                           "http://h%2Fx/",
                           "http://a%5C.b/",
                           "http://a%00.b/",
                           "http://[::1/",
                           "http://[::1]x/",
                           "http://[::g]/",
                           "http://[v1.x]/",
                           "http://::1/",
                           "http://1.2.3.256/",
                           "http://1.2.3.4.5/",
                           "http://a.1/",
                           "http://0x100000000/",
                           "http://a:b@c:d@e/",
                           "file:a",
                           "file:",
                           "file://pat@h/a",
                           "file://h:1/a",
                           "file:///a%2Fb",
                           "file:///a%2fb",
                           "http://h/\x01"
                           "a",
                           "http://\xFF/",
                           "http://%FF/",
                           "http://a%C2%ADb%E2%80%8D.c/"}) {
    EXPECT_EQ(read(text), "nothing") << text;
  }
  EXPECT_EQ(read({"http://h/\0a", 11}), "nothing");
}

TEST(NSURL, AHostHasOneForm) {
  const struct {
    const char *written, *host;
  } rows[] = {
      {"WWW.Example.COM", "www.example.com"},
      {"example.com.", "example.com."},
      {"%65xample.com", "example.com"},
      {"b%C3%BCcher.example", "xn--bcher-kva.example"},
      {"B%C3%9CCHER.example", "xn--bcher-kva.example"},
      {"fa%C3%9F.de", "xn--fa-hia.de"},
      {"xn--bcher-kva.example", "xn--bcher-kva.example"},
      {"%EF%BC%A1b.example%E3%80%82com", "ab.example.com"},
      {"a_b.example", "a_b.example"},
      {"a..b", "a..b"},
      {"127.0.0.1", "127.0.0.1"},
      {"127.1", "127.0.0.1"},
      {"0x7F.1", "127.0.0.1"},
      {"0177.0.0.01", "127.0.0.1"},
      {"2130706433", "127.0.0.1"},
      {"1.2.3.4.", "1.2.3.4"},
      {"1.0x", "1.0.0.0"},
      {"1.2.3.4a", "1.2.3.4a"},
      {"[0:0:0:0:0:0:0:1]", "::1"},
      {"[::]", "::"},
      {"[2001:0DB8:0:0:1:0:0:0]", "2001:db8:0:0:1::"},
      {"[1:0:2:3:4:5:6:7]", "1:0:2:3:4:5:6:7"},
      {"[::FFFF:1.2.3.4]", "::ffff:102:304"},
      {"[fe80::1]", "fe80::1"},
  };
  for (const auto& row : rows) {
    const Ref<NSURL> url = NSURL::URLWithString("http://" + NSString(row.written) + "/");
    ASSERT_TRUE(url) << row.written;
    EXPECT_EQ(url->host().value(), row.host) << row.written;
  }
  EXPECT_EQ(read("http://[0::0:1]:8080/"), "http://[::1]:8080/");
  EXPECT_FALSE(NSURL::URLWithString("foo:///x")->host());
  EXPECT_FALSE(NSURL::URLWithString("file:///x")->host());
  EXPECT_FALSE(NSURL::URLWithString("//x/y", *NSURL::URLWithString("mailto:a"))->port());
}

TEST(NSURL, ALongHostIsRefusedAndALongAddressIsRead) {
  EXPECT_NE(read("http://" + std::string(1024, 'a') + "/"), "nothing");
  EXPECT_EQ(read("http://" + std::string(1025, 'a') + "/"), "nothing");
  const std::string most = "http://h/" + std::string(2'097'152 - 9, 'a');
  EXPECT_EQ(read(most).length(), 2'097'152u);
  EXPECT_EQ(read(most + "a"), "nothing");
  std::string slashes = "http://h";
  for (int i = 0; i < 300'000; ++i) slashes += "/a/..";
  EXPECT_EQ(read(slashes), "http://h/");
  std::string escapes = "x:";
  for (int i = 0; i < 600'000; ++i) escapes += "%41";
  EXPECT_EQ(read(escapes).length(), 1'800'002u);
  EXPECT_EQ(read("http://h/?" + std::string(2'000'000, '?')).length(), 2'000'010u);
}

TEST(NSURL, DotSegmentsAreResolvedOnTheWeb) {
  const struct {
    const char *path, *resolved;
  } rows[] = {
      {"", "/"},           {"/.", "/"},          {"/..", "/"},        {"/../../a", "/a"},
      {"/a/./b", "/a/b"},  {"/a/b/..", "/a/"},   {"/a/b/../", "/a/"}, {"/a/b/../c", "/a/c"},
      {"/a//b", "/a//b"},  {"/a//../b", "/a/b"}, {"/a/%2e", "/a/"},   {"/a/%2E%2e/b", "/b"},
      {"/a/.%2e/b", "/b"}, {"/a/...", "/a/..."}, {"/a/.b", "/a/.b"},  {"/a/%2f../b", "/a/%2f../b"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(read(std::string("http://h") + row.path), std::string("http://h") + row.resolved) << row.path;
  }
}

// RFC 3986, section 5.4.
TEST(NSURL, AReferenceIsResolvedAtAnAddress) {
  const Ref<NSURL> base = NSURL::URLWithString("http://a/b/c/d;p?q");
  const struct {
    const char *reference, *address;
  } rows[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g/"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"\\g", "http://a/g"},
      {" g\n", "http://a/b/c/g"},
      {"HTTPS://X", "https://x/"},
  };
  for (const auto& row : rows) {
    const Ref<NSURL> url = NSURL::URLWithString(row.reference, *base);
    ASSERT_TRUE(url) << row.reference;
    EXPECT_EQ(url->absoluteString(), row.address) << row.reference;
  }
  EXPECT_FALSE(NSURL::URLWithString("a b", *base));
  EXPECT_FALSE(NSURL::URLWithString("http:g", *base));
  EXPECT_FALSE(NSURL::URLWithString("g", *NSURL::URLWithString("a/b")));
  EXPECT_EQ(NSURL::URLWithString("b", *NSURL::URLWithString("http://a"))->absoluteString(), "http://a/b");
  EXPECT_EQ(NSURL::URLWithString("may.csv", *NSURL::fileURLWithPath("/pay/april.csv", false))->path(), "/pay/may.csv");
}

TEST(NSURL, OnlyAFileOfThisMachineIsAFilesAddress) {
  EXPECT_TRUE(NSURL::URLWithString("file:///a/b")->isFileURL());
  EXPECT_TRUE(NSURL::URLWithString("file:///a/b")->isEqual(*NSURL::fileURLWithPath("/a/b", false)));
  EXPECT_TRUE(NSURL::URLWithString("file:///a/b/")->isEqual(*NSURL::fileURLWithPath("/a/b", true)));
  for (const char* text : {"file://server/a/b", "file:///a?b", "file:///a#b", "http://h/a", "a/b"}) {
    EXPECT_FALSE(NSURL::URLWithString(text)->isFileURL()) << text;
  }
}

TEST(NSURL, AFilesAddressReadAgainIsTheSame) {
  for (const char* path : {"/", "/a b", "//a", "/p\xE4y%20/?#", "/a/../b", "/a:b", "/\\", "/a\nb"}) {
    for (const bool isDirectory : {false, true}) {
      const Ref<NSURL> url = NSURL::fileURLWithPath(NSString::fromBytes(path), isDirectory);
      const Ref<NSURL> again = NSURL::URLWithString(url->absoluteString());
      ASSERT_TRUE(again) << path;
      EXPECT_TRUE(again->isEqual(*url)) << path;
      EXPECT_EQ(again->path().bytes(), url->path().bytes()) << path;
    }
  }
}

TEST(NSURL, AProgramThatReadsNoAddressDoesNotLoadTheParser) {
  RUN_IN_CHILD({
    const auto isLoaded = [] { return dlopen("liburiparser.so.1", RTLD_NOLOAD | RTLD_LAZY) != nullptr; };
    EXPECT_EQ(NSURL::fileURLWithPath("/a", false)->absoluteString(), "file:///a");
    EXPECT_FALSE(isLoaded());
    EXPECT_EQ(NSURL::URLWithString("http://h/a")->absoluteString(), "http://h/a");
    EXPECT_TRUE(isLoaded());
  });
}

TEST(NSURL, EqualAddressesAreEqualAndHaveOneHash) {
  const Ref<NSURL> a = NSURL::fileURLWithPath("/pay/april", false), b = NSURL::fileURLWithPath("/pay/april", false);
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_EQ(NSSet::setWithObjects(a, b)->count(), 1u);
  EXPECT_FALSE(a->isEqual(*NSURL::fileURLWithPath("/pay/may", false)));
  EXPECT_FALSE(a->isEqual(*NSURL::fileURLWithPath("/pay/april", true)));
  EXPECT_FALSE(a->isEqual(*NSData::data()));
  const Ref<NSURL> slips = NSURL::URLWithString("http://h/slips?4");
  EXPECT_TRUE(slips->isEqual(*NSURL::URLWithString("HTTP://H:80/slips?4")));
  EXPECT_EQ(slips->hash(), NSURL::URLWithString("HTTP://H:80/slips?4")->hash());
  for (const char* other :
       {"http://h/slips?5", "http://h/slips", "https://h/slips?4", "http://h/slips/?4", "slips?4"}) {
    EXPECT_FALSE(slips->isEqual(*NSURL::URLWithString(other))) << other;
  }
  EXPECT_FALSE(NSURL::fileURLWithPath("/slips", false)->isEqual(*NSURL::URLWithString("/slips")));
  EXPECT_FALSE(NSURL::URLWithString("/slips")->isEqual(*NSURL::fileURLWithPath("/slips", false)));
}

TEST(NSURL, DescribesItselfByItsAddress) {
  EXPECT_EQ(NSURL::fileURLWithPath("/pay/a b", false)->description(), "file:///pay/a%20b");
}

TEST(NSURL, KeyPathsFindItsParts) {
  const Ref<NSURL> url = NSURL::fileURLWithPath("/pay/april.csv", false);
  EXPECT_EQ(url->valueForKey("path"), Value("/pay/april.csv"));
  EXPECT_EQ(url->valueForKey("lastPathComponent"), Value("april.csv"));
  EXPECT_EQ(url->valueForKey("scheme"), Value("file"));
  EXPECT_EQ(url->valueForKey("isFileURL"), Value(true));
  const Ref<NSURL> slips = NSURL::URLWithString("http://pat@h:81/slips?4");
  EXPECT_EQ(slips->valueForKey("host"), Value("h"));
  EXPECT_EQ(slips->valueForKey("port"), Value(81));
  EXPECT_EQ(slips->valueForKey("user"), Value("pat"));
  EXPECT_EQ(slips->valueForKey("query"), Value("4"));
  EXPECT_TRUE(slips->valueForKey("fragment").isAbsent());
}

TEST(NSURL, IsArchived) {
  for (const bool isDirectory : {false, true}) {
    const Ref<NSURL> url = NSURL::fileURLWithPath(NSString::fromBytes("/p\xE4y/a b"), isDirectory);
    const Value read = NSKeyedUnarchiver::unarchiveObjectWithData(*NSKeyedArchiver::archivedDataWithRootObject(url));
    EXPECT_TRUE(url->isEqual(*read.as<Ref<NSURL>>()));
  }
  for (const char* text : {"http://pat@h:81/slips?4#x", "slips/april", "file://server/x"}) {
    const Ref<NSURL> url = NSURL::URLWithString(text);
    const Value read = NSKeyedUnarchiver::unarchiveObjectWithData(*NSKeyedArchiver::archivedDataWithRootObject(url));
    EXPECT_TRUE(url->isEqual(*read.as<Ref<NSURL>>())) << text;
  }
}

}  // namespace
}  // namespace norvik
