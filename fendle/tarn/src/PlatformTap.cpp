/*
 * Stores a single global PlatformTap pointer: Install replaces it, and Installed returns it, which
 * is null until something is installed.
 */
#include "Tarn/PlatformTap.h"

namespace {

PlatformTap* gInstalledTap = nullptr;

}  // namespace

void PlatformTap::Install(PlatformTap* tap) {
  gInstalledTap = tap;
}

PlatformTap* PlatformTap::Installed() {
  return gInstalledTap;
}
