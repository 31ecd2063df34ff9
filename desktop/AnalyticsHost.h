#pragma once

namespace brimo {

class GameHost;
class PlayScript;

/// The analytics script actions: {"focus": false} / {"focus": true} sends the app to the back
/// and brings it to the front again, as the window's focus does; {"wait_network": true} holds
/// the run in real time (up to 10 s) until every HTTP exchange in flight has finished.
void RegisterAnalyticsVerbs(PlayScript& script);

/// Readies the analytics layer of a run, after the platform and the runtime's systems and
/// before the app's static starts: the journal and the vendors' desktop clients, the maker's
/// analytics plug-ins, the run's event-server and error-endpoint addresses, the window's focus
/// notifications and the report fields of the event posts.
void StartAnalytics(GameHost& host);

}  // namespace brimo
