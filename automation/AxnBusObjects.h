#pragma once
// The automation server as bus objects: the class factory at kAxnFactoryPath
// (org.quorvia_kv.Quorvex.ClassFactory: CreateInstance(s iid) -> (i hr, o object), "/" for none;
// LockServer(b lock) -> (i hr)) and each object it made at kAxnObjectPrefix + N, N from 1 and
// never used again, with org.quorvia_kv.Quorvex.IUnknown (Release()) and IQuorvia_KV.
//
// The factory serves one client: its first successful CreateInstance binds it to the caller,
// and the server gives up the well-known name, so that the bus hands the next client to another
// analyzer; another caller's CreateInstance gets kAxnClassTakenError. Each object path holds one
// reference, owned by the connection that made it: its Release, or its owner leaving the bus,
// drops it. Calls on an object from another connection find no object. Pure code, GUI thread.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "automation/client/IQuorvia_KV.h"
#include "platform/core/BusValue.h"

class CFactory;

inline constexpr const char* kAxnFactoryPath = "/org/quorvia_kv/Quorvex";
inline constexpr const char* kAxnObjectPrefix = "/org/quorvia_kv/Quorvex/Axn/";
inline constexpr const char* kAxnFactoryInterface = "org.quorvia_kv.Quorvex.ClassFactory";
inline constexpr const char* kAxnUnknownInterface = "org.quorvia_kv.Quorvex.IUnknown";
inline constexpr const char* kAxnClassTakenError = "org.quorvia_kv.Quorvex.Error.ClassTaken";

class AxnBusObjects {
public:
    struct Actions {
        std::function<void()> releaseName;                    // give up the well-known name
        std::function<void(const std::string&)> watchClient;  // tell ClientLeft when it leaves
    };

    // `factory` is borrowed; it outlives this object.
    AxnBusObjects(CFactory* factory, Actions actions);
    // Drops every object still held.
    ~AxnBusObjects();
    AxnBusObjects(const AxnBusObjects&) = delete;
    AxnBusObjects& operator=(const AxnBusObjects&) = delete;

    platform::BusReply Handle(const platform::BusCall& call);
    // The connection `sender` has left the bus: its objects go.
    void ClientLeft(const std::string& sender);
    // The introspection of a path; "" for none of ours.
    std::string Introspect(const std::string& path) const;

    std::size_t ObjectCount() const { return m_Objects.size(); }

private:
    struct Held {
        quorvia_kv::IQuorvia_KV* object;
        std::string owner;
    };

    platform::BusReply CreateInstance(const platform::BusCall& call);
    platform::BusReply OnObject(const platform::BusCall& call);
    void Drop(uint32_t number);

    CFactory* m_pFactory;
    Actions m_Actions;
    std::map<uint32_t, Held> m_Objects;
    uint32_t m_NextNumber = 1;
    std::string m_BoundTo;  // the one client the factory serves; "" until its first object
};
