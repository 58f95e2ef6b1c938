#pragma once

namespace messaging {

/// Which program a shared piece is in: the server (Gridhost) or the client (Gridguest).
enum class ProgramVariant { Server, Client };

} // namespace messaging
