// The inputs the URL benchmarks share: addresses of the kinds the program meets, and long ones.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bench_url {

// A few hundred addresses of the kinds the program meets, built from a handful of shapes.
inline std::vector<std::string> realistic_addresses() {
  std::vector<std::string> out;
  const char* views[] = {"week", "month", "today", "inbox", "projects/42", "settings/account"};
  for (int i = 0; i < 40; ++i) {
    const std::string view = views[i % 6];
    out.push_back("https://voomi.app/app/" + view + "?from=tray&id=" + std::to_string(i * 7919) + "#task-" +
                  std::to_string(i));
    out.push_back("https://www.voomi.app/support/articles/" + std::to_string(1000 + i) + "-how-to-" + view +
                  "?utm_source=app&utm_medium=desktop");
    out.push_back("voomi://task/" + std::to_string(i) + "?from=mail#notes");
    out.push_back("voomi:///" + view);
    out.push_back("mailto:someone" + std::to_string(i) + "@example.com?subject=Task%20" + std::to_string(i) +
                  "&body=See%20voomi");
    out.push_back("https://accounts.example.com/o/oauth2/auth?client_id=voomi-desktop&redirect_uri=voomi%3A%2F%2Fauth"
                  "&state=" + std::to_string(i * 31337) + "&scope=openid%20email");
    out.push_back("http://localhost:" + std::to_string(47000 + i) + "/app/" + view);
    out.push_back("http://192.168." + std::to_string(i % 4) + "." + std::to_string(i + 1) + ":8080/status");
  }
  const char* fixed[] = {
      "https://[2001:db8::1]:8443/app",
      "http://[::ffff:127.0.0.1]/",
      "https://b\xC3\xBC" "cher.example/katalog?q=stra\xC3\x9F" "e",
      "https://\xE4\xBE\x8B\xE3\x81\x88.\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88/",
      "https://xn--bcher-kva.example/",
      "https://\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84/page",
      "tel:+15555550123",
      "file:///home/me/Documents/plan.txt",
      "https://voomi.app/app/../app/./week/",
      "https://User:Secret@Voomi.App:443/App/Week?X=1#Y",
  };
  for (int i = 0; i < 10; ++i) {
    for (const char* address : fixed) out.emplace_back(address);
  }
  return out;
}

// A host of many short ASCII labels ("a0.b1.c2..."), about `size` bytes long, as an address.
inline std::string many_ascii_labels_host(std::size_t size) {
  std::string input = "https://";
  for (int i = 0; input.size() < size; ++i) {
    input += static_cast<char>('a' + i % 26);
    input += std::to_string(i % 100);
    input += '.';
  }
  return input + "example/";
}

// A query of about `size` bytes, with spaces and quotes to encode.
inline std::string long_query(std::size_t size) {
  std::string input = "https://voomi.app/app?";
  while (input.size() < size) input += "k=v%20w&x=\"y\"&";
  return input;
}

// A path of about `size` bytes of ordinary segments.
inline std::string long_plain_path(std::size_t size) {
  std::string input = "https://voomi.app";
  for (int i = 0; input.size() < size; ++i) input += "/projects/" + std::to_string(i) + "/tasks%20list";
  return input;
}

// Runs of text in several scripts, without spaces or punctuation (a host may hold neither), each
// in lower case and normalised already, as a page would write them: Cyrillic, Greek, Devanagari
// (with its combining vowel signs and viramas), Japanese (kana and kanji), Hangul and Arabic
// (right to left, which makes the domain a Bidi domain name).
inline const std::vector<std::string>& label_texts() {
  static const std::vector<std::string> texts = {
      "\u0441\u044a\u0435\u0448\u044c\u0436\u0435\u0435\u0449\u0451\u044d\u0442\u0438\u0445\u043c\u044f\u0433\u043a\u0438\u0445"
      "\u0444\u0440\u0430\u043d\u0446\u0443\u0437\u0441\u043a\u0438\u0445\u0431\u0443\u043b\u043e\u043a",
      "\u03be\u03b5\u03c3\u03ba\u03b5\u03c0\u03ac\u03b6\u03c9\u03c4\u03b7\u03bd\u03c8\u03c5\u03c7\u03bf\u03c6\u03b8\u03cc\u03c1"
      "\u03b1\u03b2\u03b4\u03b5\u03bb\u03c5\u03b3\u03bc\u03af\u03b1",
      "\u0928\u092e\u0938\u094d\u0924\u0947\u0926\u0941\u0928\u093f\u092f\u093e\u0939\u093f\u0928\u094d\u0926\u0940\u092d\u093e"
      "\u0937\u093e",
      "\u8272\u306f\u5302\u3078\u3069\u6563\u308a\u306c\u308b\u3092\u6211\u304c\u4e16\u8ab0\u305e\u5e38\u306a\u3089\u3080",
      "\ub2e4\ub78c\uc950\ud5cc\uccc7\ubc14\ud034\uc5d0\ud0c0\uace0\ud30c",
      "\u0646\u0635\u062d\u0643\u0645\u0629\u0627\u0644\u0639\u0631\u0628\u064a\u0629",
  };
  return texts;
}

// A host of one label of about `size` bytes of `text`, repeated, before ".example", as an address.
inline std::string long_label_host(std::string_view text, std::size_t size) {
  std::string label;
  while (label.size() < size) label += text;
  return "https://" + label + ".example/";
}

// The same for every text of label_texts().
inline std::vector<std::string> long_label_hosts(std::size_t size) {
  std::vector<std::string> out;
  for (const auto& text : label_texts()) out.push_back(long_label_host(text, size));
  return out;
}

}  // namespace bench_url
