// Writes the introspection file of IQuorvia_KV, the one the analyzer serves, for installing.
#include <fstream>
#include <iostream>

#include "automation/AxnDispatch.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " FILE\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
           "<node>\n"
        << AxnInterfaceXml() << "</node>\n";
    return out ? 0 : 1;
}
