// The connections the bench's clients hold open. A kept-alive connection
// that waits for its next request holds a worker of the HTTP server until its
// idle time runs out (seconds); at a stop the bench ends them at once, so
// that the server's workers, and with them the process, end within moments.
#pragma once

namespace host::serve {

// Shuts down (both ways) every connected TCP socket of this process whose
// local port is `port`: the connections accepted on the bench's port. The
// worker that waits on one sees it end and returns.
void shut_client_connections(int port);

}  // namespace host::serve
