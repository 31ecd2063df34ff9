#pragma once

#include <memory>

namespace rt::java {
class DesktopJavaBackend;
}

namespace brimo {

class AnalyticsJournal;

/// Registers the desktop stand-ins of the maker's analytics plug-ins
/// ("cn.vexa.plugin.ThinkingDataPlugin", "cn.vexa.vexalib.AHPlugin",
/// "cn.vexa.plugin.FirebasePlugin"): every call goes to the journal. The AH plug-in has no
/// extra parameters to offer on the desktop (getAHParams answers "").
void RegisterAnalyticsPlugins(rt::java::DesktopJavaBackend& backend,
                              std::shared_ptr<AnalyticsJournal> journal);

}  // namespace brimo
