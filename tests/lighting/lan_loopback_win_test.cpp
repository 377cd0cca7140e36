// The loopback cases on Winsock.
#include "loopback_lamp_win.hpp"
// The cases use the LoopbackLamp defined above.
#include "lan_loopback_cases.hpp"
