#pragma once
// Addresses that belong to a deployment of the game, not to its code: the privacy-policy page and the
// store pages the rate button opens. They are read once from "Deployment.json" in the asset folder
// (every value empty in the repository: a store build fills them in):
//   {"privacy_policy": "https://…", "store_android_app": "market://details?id=…",
//    "store_ios_app": "itms-apps://itunes.apple.com/app/id…", "store_android_web": "https://…"}
// A missing file or key is an empty address; a file that cannot be parsed is reported once.
#include "engine/core/Screen.h"

#include <string>

namespace Deployment
{
inline constexpr const char* kFile = "Deployment.json";

struct Addresses
{
    std::string privacyPolicy;
    std::string storeAndroidApp;
    std::string storeIosApp;
    std::string storeAndroidWeb;
};

/// The addresses of the running game (read at the first call).
const Addresses& Get();
/// Parses the file's text; `source` names it in the warning for text that is not a JSON object.
Addresses Parse(const std::string& text, const std::string& source);
/// The store page the rate button opens on a platform: the store app on Android and iOS, the
/// Android store's web page in the development environment (desktop and editor); "" otherwise.
std::string RateAddress(const Addresses& addresses, PlatformKind platform);
/// Hands an address to the platform's opener. An empty address opens nothing and says so in the log,
/// naming `what` ("privacy policy") and the key to set. False when nothing was opened.
bool Open(const std::string& address, const char* what, const char* key);
/// Forgets the addresses read (the next Get reads the file again).
void Reset();
} // namespace Deployment
