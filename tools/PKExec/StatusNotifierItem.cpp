/*
 * Puts an icon with a tooltip and a two-entry menu on the session bus and reports clicks and
 * visibility back through a listener. StatusNotifierItem is the outer face: setIcon stores a
 * picture under the lock and wakes a thread, and the destructor stops and joins that thread. The
 * thread owns a Connection, which says hello, requests a name, registers with the desktop's
 * watcher and asks whether a host shows items, each reply that arrives leading to the next step.
 * The same poll loop serves the desktop's calls for properties and menu entries, with Writer and
 * Reader packing and unpacking arguments. The listener runs on that thread, so whoever receives
 * its events has to pass them on to the thread that needs them.
 */
#include "tools/PKExec/StatusNotifierItem.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace plektra::tools::pkexec
{
// Gives four bytes a pixel, row by row from the top, in the order alpha, red, green, blue whatever
// the machine's byte order. An opaque red pixel becomes 255, 255, 0, 0, and a 22 by 22 icon gives
// 1936 bytes. An invalid image gives an empty vector, which pixmaps() later sends as an empty
// list.
std::vector<std::uint8_t> toArgb32NetworkOrder (const juce::Image& image)
{
    std::vector<std::uint8_t> out;
    if (!image.isValid())
        return out;
    out.reserve (static_cast<size_t> (image.getWidth() * image.getHeight() * 4));
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // getPixelAt gives the colour without alpha multiplied in, as the hosts expect it.
            const auto c = image.getPixelAt (x, y);
            out.insert (out.end(), {c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue()});
        }
    return out;
}

// An announced address wins when it is not empty. Otherwise the socket in the runtime folder is
// taken: with XDG_RUNTIME_DIR at /run/user/1000 the result is unix:path=/run/user/1000/bus. An
// empty result means no bus was found, and run() then reports the item as not shown.
std::string sessionBusAddress()
{
    if (const char* a = std::getenv ("DBUS_SESSION_BUS_ADDRESS"); a != nullptr && *a != '\0')
        return a;
    // Where the user's service manager puts the bus when it does not announce it.
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0')
    {
        const std::string socket = std::string (runtime) + "/bus";
        // Only the presence of the socket is checked here; whether a bus answers on it shows when
        // open() connects.
        if (::access (socket.c_str(), F_OK) == 0)
            return "unix:path=" + socket;
    }
    return {};
}

namespace
{
const char* const itemInterface = "org.kde.StatusNotifierItem";
// Serves both as the watcher's bus name and as the name of its interface, so calls, match rules
// and signal checks all use it.
const char* const watcherName = "org.kde.StatusNotifierWatcher";
const char* const watcherPath = "/StatusNotifierWatcher";
const char* const menuInterface = "com.canonical.dbusmenu";
const char* const propertiesInterface = "org.freedesktop.DBus.Properties";
const char* const introspectableInterface = "org.freedesktop.DBus.Introspectable";
// The longest wait for one answer. Each new question starts it again, so the whole opening
// exchange can take longer than this.
constexpr auto answerTime = std::chrono::seconds (5);
// The menu ids the desktop sends back in its events. The menu protocol keeps 0 for the root, so
// entries start at 1.
constexpr int aboutItem = 1, quitItem = 2;

// Has to agree with the code that answers: the types here are those itemProperty() writes, and the
// methods those answerItem() accepts. Of the signals, takePicture() sends NewIcon and NewToolTip;
// the others stay unsent because title and status do not change.
const char* const itemInterfaceXml = R"xml( <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <property name="IconThemePath" type="s" access="read"/>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
 </interface>
)xml";

// Describes what answerMenu() and menuProperty() answer. The menu is fixed for the item's
// lifetime, so neither of the two signals is sent.
const char* const menuInterfaceXml = R"xml( <interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout"><arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="as" direction="in"/>
   <arg type="u" direction="out"/><arg type="(ia{sv}av)" direction="out"/></method>
  <method name="GetGroupProperties"><arg type="ai" direction="in"/><arg type="as" direction="in"/><arg type="a(ia{sv})" direction="out"/></method>
  <method name="GetProperty"><arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="Event"><arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="in"/><arg type="u" direction="in"/></method>
  <method name="EventGroup"><arg type="a(isvu)" direction="in"/><arg type="ai" direction="out"/></method>
  <method name="AboutToShow"><arg type="i" direction="in"/><arg type="b" direction="out"/></method>
  <method name="AboutToShowGroup"><arg type="ai" direction="in"/><arg type="ai" direction="out"/><arg type="ai" direction="out"/></method>
  <signal name="ItemsPropertiesUpdated"><arg type="a(ia{sv})"/><arg type="a(ias)"/></signal>
  <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
 </interface>
)xml";

// An object's introspection: its own interface and the properties interface.
std::string introspectionOf (const char* ownInterface)
{
    // The interface text is placed inside the node element, so it has to be a whole interface
    // element of its own. Set is not listed, although properties() answers it with a read-only
    // error.
    return std::string (R"xml(<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
)xml") + ownInterface +
           R"xml( <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
 </interface>
</node>
)xml";
}

// Writes a message's arguments; containers are opened and closed in the order they nest.
class Writer
{
public:
    // The stack holds one iterator for the message and one for each container still open, and
    // values go to the innermost. The deepest message is the menu layout: message, root struct,
    // child list, variant, child struct, property list, entry and variant make 8 iterators, so the
    // 16 reserved are enough to keep them from being moved.
    explicit Writer (DBusMessage* m)
    {
        stack.reserve (16); // deeper than any message here nests
        dbus_message_iter_init_append (m, &stack.emplace_back());
    }

    // The signature is that of the contents, needed for arrays and variants; for structs and
    // dictionary entries the library wants a null pointer, as their types follow from what is
    // written.
    Writer& open (int type, const char* signature)
    {
        DBusMessageIter sub;
        dbus_message_iter_open_container (&stack.back(), type, signature, &sub);
        stack.push_back (sub);
        return *this;
    }
    // The child iterator is copied out before the pop because the library needs parent and child
    // together, and the parent is on top only afterwards. Every close needs an earlier open: one
    // too many would take the message's own iterator and leave no parent.
    Writer& close()
    {
        auto sub = stack.back();
        stack.pop_back();
        dbus_message_iter_close_container (&stack.back(), &sub);
        return *this;
    }
    // The library wants the address of the pointer, not the pointer itself, and copies the
    // characters, so a temporary string is enough. D-Bus strings have to be valid UTF-8.
    Writer& string (const std::string& s)
    {
        const char* p = s.c_str();
        dbus_message_iter_append_basic (&stack.back(), DBUS_TYPE_STRING, &p);
        return *this;
    }
    // An object path has its own type on the bus: the Menu property is declared as "o", and a
    // plain string would not match it.
    Writer& path (const char* p)
    {
        dbus_message_iter_append_basic (&stack.back(), DBUS_TYPE_OBJECT_PATH, &p);
        return *this;
    }
    Writer& int32 (dbus_int32_t v)
    {
        dbus_message_iter_append_basic (&stack.back(), DBUS_TYPE_INT32, &v);
        return *this;
    }
    Writer& uint32 (dbus_uint32_t v)
    {
        dbus_message_iter_append_basic (&stack.back(), DBUS_TYPE_UINT32, &v);
        return *this;
    }
    Writer& boolean (bool b)
    {
        // A D-Bus boolean is four bytes wide, so the library must be given a dbus_bool_t; through
        // the address of a bool it would read past the value.
        dbus_bool_t v = b ? TRUE : FALSE;
        dbus_message_iter_append_basic (&stack.back(), DBUS_TYPE_BOOLEAN, &v);
        return *this;
    }
    // Appends the pixels in one block, which the library allows only into an array that is already
    // open.
    Writer& bytes (const std::vector<std::uint8_t>& b)
    {
        open (DBUS_TYPE_ARRAY, "y");
        const std::uint8_t* p = b.data();
        dbus_message_iter_append_fixed_array (&stack.back(), DBUS_TYPE_BYTE, &p, static_cast<int> (b.size()));
        return close();
    }
    Writer& variantString (const std::string& s) { return open (DBUS_TYPE_VARIANT, "s").string (s).close(); }
    // Leaves the entry open after its key: the caller writes exactly one variant and then closes
    // it.
    Writer& dictEntry (const std::string& key) { return open (DBUS_TYPE_DICT_ENTRY, nullptr).string (key); }

private:
    std::vector<DBusMessageIter> stack;
};

// Reads arguments in order and checks the type before each read, so a missing or wrongly typed
// argument gives an empty string, 0 or an empty list. The iterator points into the message, which
// has to outlive the reader.
struct Reader
{
    DBusMessageIter it;
    bool valid;
    explicit Reader (DBusMessage* m) : valid (dbus_message_iter_init (m, &it) != 0) {}
    // Steps into a container; the bool only selects this constructor. The parent has to stand on
    // an array, struct or variant, so callers check its type first.
    Reader (DBusMessageIter parent, bool) { dbus_message_iter_recurse (&parent, &it), valid = true; }
    int type() const
    {
        return valid ? dbus_message_iter_get_arg_type (const_cast<DBusMessageIter*> (&it)) : DBUS_TYPE_INVALID;
    }
    // Once the end is reached valid stays false and type() reports nothing, so later reads give
    // their defaults. A call with a single number 5 read as x and y gives 5 and 0.
    bool next() { return valid = valid && dbus_message_iter_next (&it) != 0; }
    std::string string()
    {
        const char* s = "";
        if (type() == DBUS_TYPE_STRING || type() == DBUS_TYPE_OBJECT_PATH)
            dbus_message_iter_get_basic (&it, &s);
        return s;
    }
    dbus_int32_t int32()
    {
        dbus_int32_t v = 0;
        if (type() == DBUS_TYPE_INT32)
            dbus_message_iter_get_basic (&it, &v);
        return v;
    }
    std::vector<std::string> strings()
    {
        std::vector<std::string> out;
        if (type() != DBUS_TYPE_ARRAY)
            return out;
        // At the end of the array the type becomes invalid, which ends the loop; an empty array
        // therefore gives an empty list without a special case.
        for (Reader r (it, true); r.type() == DBUS_TYPE_STRING; r.next())
            out.push_back (r.string());
        return out;
    }
    std::vector<int> ints()
    {
        std::vector<int> out;
        if (type() != DBUS_TYPE_ARRAY)
            return out;
        for (Reader r (it, true); r.type() == DBUS_TYPE_INT32; r.next())
            out.push_back (r.int32());
        return out;
    }
};

// Holds one reference to a message and gives it back at the end of the scope. Sending takes a
// reference of the library's own, so a queued message outlives this one. Copying is barred because
// two owners would release the same reference twice.
struct Message
{
    DBusMessage* m;
    explicit Message (DBusMessage* message) : m (message) {}
    ~Message()
    {
        if (m != nullptr)
            dbus_message_unref (m);
    }
    Message (const Message&) = delete;
    Message& operator= (const Message&) = delete;
};
} // namespace

// The bus side of the item: lives on the item's thread only.
struct StatusNotifierItem::Connection
{
    StatusNotifierItem& owner;
    DBusConnection* bus = nullptr;
    // The well-known name to register under; empty when the bus did not grant it, and then the
    // connection's unique name is used.
    std::string ownName;
    // The serials of the questions sent, by which filter() recognises the answers. 0 means not
    // asked, as the library gives no message that serial. They are kept after a timeout so that
    // late answers are still recognised, while asking again overwrites the serial and the older
    // answer is then passed over.
    dbus_uint32_t helloSerial = 0, nameSerial = 0, registerSerial = 0, hostSerial = 0;
    std::chrono::steady_clock::time_point answerDue{};
    bool awaitingAnswer = false;
    int shown = -1; // unknown at first, so that the first answer is always told
    // The thread's own copy, so the bus is answered without taking the lock. Only takePicture()
    // changes it.
    Picture picture;

    explicit Connection (StatusNotifierItem& o) : owner (o) {}
    ~Connection()
    {
        if (bus != nullptr)
        {
            // A private connection has to be closed by its owner before the last reference goes;
            // the library does not accept releasing an open one.
            dbus_connection_close (bus);
            dbus_connection_unref (bus);
        }
    }

    // Tells the listener only about changes. From -1 even a first "not shown" (0) passes, while a
    // timeout followed by an error reply tells it once.
    void tellShown (bool s)
    {
        if (shown == int (s))
            return;
        shown = int (s);
        owner.listener (s ? Event::shown : Event::notShown, 0, 0);
    }

    // There is one deadline for whatever is pending, and the exchange normally has one question
    // open at a time.
    void expectAnswer()
    {
        awaitingAnswer = true;
        answerDue = std::chrono::steady_clock::now() + answerTime;
    }

    // Queues a method call and returns its serial without waiting; loop() sends it and filter()
    // gets the answer. The arguments are written before this returns, so a lambda may capture the
    // caller's locals by reference.
    dbus_uint32_t call (const char* destination, const char* path, const char* interface, const char* method,
                        const std::function<void (Writer&)>& args = {})
    {
        Message m (dbus_message_new_method_call (destination, path, interface, method));
        if (m.m == nullptr)
            return 0;
        if (args)
        {
            Writer w (m.m);
            args (w);
        }
        // Stays 0 when the library cannot queue the message, and filter() matches no answer
        // against 0; the deadline then ends the wait.
        dbus_uint32_t serial = 0;
        dbus_connection_send (bus, m.m, &serial);
        return serial;
    }

    // A signal without a destination goes to whoever subscribed to it. It carries no data: hosts
    // read the changed property again.
    void signal (const char* path, const char* interface, const char* name)
    {
        Message m (dbus_message_new_signal (path, interface, name));
        if (m.m != nullptr)
            dbus_connection_send (bus, m.m, nullptr);
    }

    // Runs once the name request is answered, and again whenever the watcher's name gets a new
    // owner, since a newly started watcher knows no items.
    void registerWithWatcher()
    {
        const auto& name =
            ownName.empty()
                ? std::string (dbus_bus_get_unique_name (bus) != nullptr ? dbus_bus_get_unique_name (bus) : "")
                : ownName;
        registerSerial = call (watcherName, watcherPath, watcherName, "RegisterStatusNotifierItem",
                               [&] (Writer& w) { w.string (name); });
        expectAnswer();
    }

    // A watcher with no host registered shows nothing (a desktop whose panel has no tray of this
    // kind, or runs none): it is asked, and followed as hosts come and go.
    void askForHost()
    {
        // The answer comes back as a boolean inside a variant, which filter() unpacks.
        hostSerial = call (watcherName, watcherPath, DBUS_INTERFACE_PROPERTIES, "Get",
                           [] (Writer& w)
                           {
                               w.string (watcherName);
                               w.string ("IsStatusNotifierHostRegistered");
                           });
        expectAnswer();
    }

    // Connects and queues the opening messages; true means only that they are queued, and the
    // answers arrive in loop(). On false there is no connection and run() reports the item as not
    // shown.
    bool open()
    {
        DBusError error;
        dbus_error_init (&error);
        // A private connection, opened without the library's blocking hello: every answer is
        // waited for in the poll loop below, where a quit can end the wait.
        bus = dbus_connection_open_private (owner.address.c_str(), &error);
        dbus_error_free (&error);
        if (bus == nullptr)
            return false;
        // With this on, the library would end the whole process when the bus goes away. Off,
        // loop() notices the lost connection and reports it.
        dbus_connection_set_exit_on_disconnect (bus, FALSE);
        // Filters see each incoming message before the object paths do, so answers and signals end
        // up in filter() and calls pass through it to handle().
        dbus_connection_add_filter (bus, &Connection::filter, this, nullptr);
        static const DBusObjectPathVTable vtable{nullptr, &Connection::handle, nullptr, nullptr, nullptr, nullptr};
        // Both objects share one handler, which tells them apart by the path in the message.
        dbus_connection_register_object_path (bus, itemPath, &vtable, this);
        dbus_connection_register_object_path (bus, menuPath, &vtable, this);

        // The bus accepts nothing from a connection before its hello. Messages go out in the order
        // they were queued, so the rest can follow without waiting for the reply.
        helloSerial = call (DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
        // The bus delivers this signal only to those who ask for it. The arg0 part limits it to
        // the watcher's name, and asking before the registration means a watcher that starts in
        // between is noticed.
        call (DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "AddMatch",
              [] (Writer& w)
              {
                  w.string ("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='"
                            "NameOwnerChanged',arg0='" +
                            std::string (watcherName) + "'");
              });
        for (const char* member : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
            call (DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "AddMatch",
                  [member] (Writer& w)
                  { w.string ("type='signal',interface='" + std::string (watcherName) + "',member='" + member + "'"); });
        // The process id keeps names of different programs apart: process 4321 asks for
        // org.kde.StatusNotifierItem-4321-1.
        const auto name = "org.kde.StatusNotifierItem-" + std::to_string (::getpid()) + "-1";
        nameSerial = call (DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "RequestName",
                           [&] (Writer& w)
                           {
                               w.string (name);
                               // Without this flag a taken name would put the connection in a
                               // queue for it; so the answer is a plain yes or no.
                               w.uint32 (DBUS_NAME_FLAG_DO_NOT_QUEUE);
                           });
        ownName = name; // confirmed or dropped by the answer
        expectAnswer();
        return true;
    }

    // Answers and signals from the bus and the watcher.
    static DBusHandlerResult filter (DBusConnection*, DBusMessage* m, void* data)
    {
        auto& c = *static_cast<Connection*> (data);
        const int type = dbus_message_get_type (m);
        if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR)
        {
            const auto serial = dbus_message_get_reply_serial (m);
            const bool ok = type == DBUS_MESSAGE_TYPE_METHOD_RETURN;
            // The check against 0 keeps a question that was never sent from matching.
            if (serial == c.helloSerial && serial != 0)
            {
                Reader r (m);
                // The library stores the unique name itself only when it sends the hello. Here it
                // has to be handed over, or registerWithWatcher() would have no name to fall back
                // on.
                if (ok && r.type() == DBUS_TYPE_STRING)
                    dbus_bus_set_unique_name (c.bus, r.string().c_str());
            }
            else if (serial == c.nameSerial && serial != 0)
            {
                // An error reply leaves this at 0, which is not the primary owner's code, so a
                // refusal and an error both clear the name and lead to registering under the
                // unique one.
                dbus_uint32_t result = 0;
                Reader r (m);
                if (ok && r.type() == DBUS_TYPE_UINT32)
                    dbus_message_iter_get_basic (&r.it, &result);
                if (result != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
                    c.ownName.clear();
                // The registration waits for this answer because only now is it settled which name
                // to send.
                c.registerWithWatcher();
            }
            else if (serial == c.registerSerial && serial != 0)
            {
                // Ends the wait for this question; on success askForHost() starts a new one at
                // once. An error, as when no watcher runs, means not shown without waiting for the
                // deadline.
                c.awaitingAnswer = false;
                if (ok)
                    c.askForHost();
                else
                    c.tellShown (false);
            }
            else if (serial == c.hostSerial && serial != 0)
            {
                c.awaitingAnswer = false;
                // A watcher that does not tell (an error) took the item: taken as shown.
                bool hostRegistered = true;
                Reader r (m);
                if (ok && r.type() == DBUS_TYPE_VARIANT)
                {
                    // Steps into the variant. A value that is not a boolean leaves b at TRUE, so
                    // it counts like a watcher that does not tell.
                    Reader value (r.it, true);
                    dbus_bool_t b = TRUE;
                    if (value.type() == DBUS_TYPE_BOOLEAN)
                        dbus_message_iter_get_basic (&value.it, &b);
                    hostRegistered = b != FALSE;
                }
                c.tellShown (hostRegistered);
            }
            else
                return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        // The property is asked again instead of following the signal's name: when one of two
        // hosts leaves, the other still shows the item. Before the first registration the signals
        // are passed over, as the exchange asks by itself later.
        if ((dbus_message_is_signal (m, watcherName, "StatusNotifierHostRegistered")
             || dbus_message_is_signal (m, watcherName, "StatusNotifierHostUnregistered"))
            && c.registerSerial != 0)
        {
            c.askForHost();
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        // Follows the watcher as it comes and goes. With no watcher at the start, the registration
        // fails and the listener hears "not shown"; when one starts later, this signal leads to a
        // new registration, the host question and "shown".
        if (dbus_message_is_signal (m, DBUS_INTERFACE_DBUS, "NameOwnerChanged"))
        {
            Reader r (m);
            const auto name = r.string();
            // The arguments are the name, its old owner and its new owner; the two steps skip the
            // old one.
            r.next();
            r.next();
            const auto newOwner = r.string();
            if (name == watcherName)
            {
                // An empty new owner means the name was given up or its program ended.
                if (newOwner.empty())
                    c.tellShown (false);
                else
                    c.registerWithWatcher();
            }
        }
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }

    // Answers calls to both objects. A null from answerItem() or answerMenu() means the method is
    // unknown and becomes an error reply, so a caller that expects an answer is not left waiting.
    static DBusHandlerResult handle (DBusConnection*, DBusMessage* m, void* data)
    {
        if (dbus_message_get_type (m) != DBUS_MESSAGE_TYPE_METHOD_CALL)
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        auto& c = *static_cast<Connection*> (data);
        const std::string path = dbus_message_get_path (m) != nullptr ? dbus_message_get_path (m) : "";
        Message reply (path == itemPath ? c.answerItem (m) : c.answerMenu (m));
        if (reply.m == nullptr)
            reply.m = dbus_message_new_error (m, DBUS_ERROR_UNKNOWN_METHOD, "No such method");
        // A caller can mark a call as needing no reply; the call has still been carried out, and
        // the reply is only released.
        if (!dbus_message_get_no_reply (m))
            dbus_connection_send (c.bus, reply.m, nullptr);
        return DBUS_HANDLER_RESULT_HANDLED;
    }

    static bool is (DBusMessage* m, const char* interface, const char* member)
    {
        // Callers may leave the interface out.
        const char* i = dbus_message_get_interface (m);
        return (i == nullptr || std::string (i) == interface) && dbus_message_has_member (m, member);
    }

    // Writes the icon as a list with one size in it. Without a picture the list stays empty but is
    // still written, because the property's type demands it.
    void pixmaps (Writer& w) const
    {
        w.open (DBUS_TYPE_ARRAY, "(iiay)");
        if (!picture.argb.empty())
            w.open (DBUS_TYPE_STRUCT, nullptr)
                .int32 (picture.width)
                .int32 (picture.height)
                .bytes (picture.argb)
                .close();
        w.close();
    }

    // One property of the item as a variant; false for a name it does not have.
    bool itemProperty (Writer& w, const std::string& name) const
    {
        const auto& t = owner.texts;
        if (name == "Category")
            w.variantString ("Hardware");
        else if (name == "Id")
            w.variantString (t.id);
        else if (name == "Title")
            w.variantString (t.title);
        else if (name == "Status")
            w.variantString ("Active");
        else if (name == "WindowId")
            w.open (DBUS_TYPE_VARIANT, "i").int32 (0).close();
        else if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" ||
                 name == "AttentionMovieName" || name == "IconThemePath")
            w.variantString ("");
        else if (name == "IconPixmap")
        {
            w.open (DBUS_TYPE_VARIANT, "a(iiay)");
            pixmaps (w);
            w.close();
        }
        else if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
            w.open (DBUS_TYPE_VARIANT, "a(iiay)").open (DBUS_TYPE_ARRAY, "(iiay)").close().close();
        else if (name == "ToolTip")
        {
            // No icon of its own: hosts show the item's.
            w.open (DBUS_TYPE_VARIANT, "(sa(iiay)ss)").open (DBUS_TYPE_STRUCT, nullptr).string ("");
            // The tooltip's type has a fixed number of fields, so an empty picture list has to be
            // written in its place.
            w.open (DBUS_TYPE_ARRAY, "(iiay)").close();
            // The title comes before the text, as the field order demands; the two closes end the
            // struct and then the variant.
            w.string (t.title).string (picture.tooltip).close().close();
        }
        else if (name == "ItemIsMenu")
            w.open (DBUS_TYPE_VARIANT, "b").boolean (false).close();
        else if (name == "Menu")
            w.open (DBUS_TYPE_VARIANT, "o").path (menuPath).close();
        else
            return false;
        return true;
    }

    bool menuProperty (Writer& w, const std::string& name) const
    {
        if (name == "Version")
            w.open (DBUS_TYPE_VARIANT, "u").uint32 (3).close();
        else if (name == "TextDirection")
            w.variantString ("ltr");
        else if (name == "Status")
            w.variantString ("normal");
        else if (name == "IconThemePath")
            w.open (DBUS_TYPE_VARIANT, "as").open (DBUS_TYPE_ARRAY, "s").close().close();
        else
            return false;
        return true;
    }

    DBusMessage* properties (DBusMessage* m, bool item)
    {
        // GetAll walks these lists, so a name here needs its branch in itemProperty() or
        // menuProperty(). A name without one would leave a dictionary entry with a key and no
        // value.
        static const std::vector<std::string> itemNames{"Category",
                                                        "Id",
                                                        "Title",
                                                        "Status",
                                                        "WindowId",
                                                        "IconName",
                                                        "IconPixmap",
                                                        "OverlayIconName",
                                                        "OverlayIconPixmap",
                                                        "AttentionIconName",
                                                        "AttentionIconPixmap",
                                                        "AttentionMovieName",
                                                        "ToolTip",
                                                        "ItemIsMenu",
                                                        "Menu",
                                                        "IconThemePath"};
        static const std::vector<std::string> menuNames{"Version", "TextDirection", "Status", "IconThemePath"};
        auto property = [&] (Writer& w, const std::string& n)
        { return item ? itemProperty (w, n) : menuProperty (w, n); };
        Reader r (m);
        const auto interface = r.string();
        const std::string own = item ? itemInterface : menuInterface;
        if (dbus_message_has_member (m, "Get"))
        {
            r.next();
            const auto name = r.string();
            auto* reply = dbus_message_new_method_return (m);
            Writer w (reply);
            // A property asked for under another interface is refused like an unknown name.
            if (interface == own && property (w, name))
                return reply;
            // No Message holds this reply yet, so it has to be released by hand before the error
            // takes its place.
            dbus_message_unref (reply);
            return dbus_message_new_error (m, DBUS_ERROR_UNKNOWN_PROPERTY, ("No property " + name).c_str());
        }
        if (dbus_message_has_member (m, "GetAll"))
        {
            auto* reply = dbus_message_new_method_return (m);
            Writer w (reply);
            w.open (DBUS_TYPE_ARRAY, "{sv}");
            // An empty interface name counts as the object's own; another interface gets an empty
            // dictionary, not an error.
            if (interface == own || interface.empty())
                for (const auto& n : item ? itemNames : menuNames)
                {
                    w.dictEntry (n);
                    property (w, n);
                    w.close();
                }
            w.close();
            return reply;
        }
        if (dbus_message_has_member (m, "Set"))
            return dbus_message_new_error (m, DBUS_ERROR_PROPERTY_READ_ONLY, "Read only");
        return nullptr;
    }

    static DBusMessage* introspection (DBusMessage* m, const char* ownInterface)
    {
        auto* reply = dbus_message_new_method_return (m);
        Writer (reply).string (introspectionOf (ownInterface));
        return reply;
    }

    DBusMessage* answerItem (DBusMessage* m)
    {
        if (dbus_message_has_interface (m, propertiesInterface))
            return properties (m, true);
        if (is (m, introspectableInterface, "Introspect"))
            return introspection (m, itemInterfaceXml);
        // The coordinates are read before the method is known. Calls without two numbers give
        // zeros, which the methods other than Activate and ContextMenu do not use.
        Reader r (m);
        const int x = r.int32();
        r.next();
        const int y = r.int32();
        // The listener is told before the reply goes out, so it should return quickly.
        // SecondaryActivate and Scroll get an empty reply and do nothing, which keeps hosts from
        // receiving errors for them.
        if (is (m, itemInterface, "Activate"))
            owner.listener (Event::activate, x, y);
        else if (is (m, itemInterface, "ContextMenu"))
            owner.listener (Event::contextMenu, x, y);
        else if (!is (m, itemInterface, "SecondaryActivate") && !is (m, itemInterface, "Scroll"))
            return nullptr;
        return dbus_message_new_method_return (m);
    }

    // The menu's entries: 0 the root, then About and Quit.
    void menuEntry (Writer& w, int id, const std::vector<std::string>& wanted, bool withChildren) const
    {
        // An empty list of names asks for all properties.
        auto want = [&] (const char* n)
        { return wanted.empty() || std::find (wanted.begin(), wanted.end(), n) != wanted.end(); };
        w.open (DBUS_TYPE_STRUCT, nullptr).int32 (id);
        entryProperties (w, id, want);
        // The child list is part of the entry's type and is written even when it stays empty, as
        // it does for About and Quit.
        w.open (DBUS_TYPE_ARRAY, "v");
        if (id == 0 && withChildren)
            for (int child : {aboutItem, quitItem})
            {
                // Children travel as variants that each hold a whole entry. They are written
                // without children of their own, so the recursion ends after one level.
                w.open (DBUS_TYPE_VARIANT, "(ia{sv}av)");
                menuEntry (w, child, wanted, false);
                w.close();
            }
        w.close().close();
    }

    // Writes the property list shared by GetLayout and GetGroupProperties. An id other than 0 and
    // About is labelled as Quit, so callers check knownEntry() first.
    template <typename Want> void entryProperties (Writer& w, int id, Want want) const
    {
        w.open (DBUS_TYPE_ARRAY, "{sv}");
        if (id == 0)
        {
            if (want ("children-display"))
                w.dictEntry ("children-display").variantString ("submenu").close();
        }
        else
        {
            if (want ("label"))
                w.dictEntry ("label").variantString (id == aboutItem ? owner.texts.about : owner.texts.quit).close();
            if (want ("enabled"))
                w.dictEntry ("enabled").open (DBUS_TYPE_VARIANT, "b").boolean (true).close().close();
            if (want ("visible"))
                w.dictEntry ("visible").open (DBUS_TYPE_VARIANT, "b").boolean (true).close().close();
        }
        w.close();
    }

    static bool knownEntry (int id) { return id == 0 || id == aboutItem || id == quitItem; }

    // Hosts also report things such as hovering and opening; only a click counts, and a click on
    // the root does nothing.
    void menuEvent (int id, const std::string& event)
    {
        if (event != "clicked")
            return;
        if (id == aboutItem)
            owner.listener (Event::about, 0, 0);
        else if (id == quitItem)
            owner.listener (Event::quit, 0, 0);
    }

    DBusMessage* answerMenu (DBusMessage* m)
    {
        if (dbus_message_has_interface (m, propertiesInterface))
            return properties (m, false);
        if (is (m, introspectableInterface, "Introspect"))
            return introspection (m, menuInterfaceXml);
        Reader r (m);
        if (is (m, menuInterface, "GetLayout"))
        {
            const int parent = r.int32();
            r.next();
            const int depth = r.int32();
            r.next();
            const auto wanted = r.strings();
            if (!knownEntry (parent))
                return dbus_message_new_error (m, DBUS_ERROR_INVALID_ARGS, "No such menu entry");
            auto* reply = dbus_message_new_method_return (m);
            Writer w (reply);
            // The layout's revision. It can stay at 1 because the menu does not change.
            w.uint32 (1);
            // Depth 0 asks for the entry alone. The protocol's -1 for all levels and any positive
            // depth give the same result here, as there is only one level below the root.
            menuEntry (w, parent, wanted, depth != 0);
            return reply;
        }
        if (is (m, menuInterface, "GetGroupProperties"))
        {
            const auto ids = r.ints();
            r.next();
            const auto wanted = r.strings();
            auto want = [&] (const char* n)
            { return wanted.empty() || std::find (wanted.begin(), wanted.end(), n) != wanted.end(); };
            auto* reply = dbus_message_new_method_return (m);
            Writer w (reply);
            w.open (DBUS_TYPE_ARRAY, "(ia{sv})");
            // No ids means all three entries. Unknown ids are left out of the answer: 1 and 7 give
            // only the entry for 1.
            for (int id : ids.empty() ? std::vector<int>{0, aboutItem, quitItem} : ids)
                if (knownEntry (id))
                {
                    w.open (DBUS_TYPE_STRUCT, nullptr).int32 (id);
                    entryProperties (w, id, want);
                    w.close();
                }
            w.close();
            return reply;
        }
        if (is (m, menuInterface, "GetProperty"))
        {
            const int id = r.int32();
            r.next();
            const auto name = r.string();
            auto* reply = dbus_message_new_method_return (m);
            Writer w (reply);
            if (id == 0 && name == "children-display")
                w.variantString ("submenu");
            else if ((id == aboutItem || id == quitItem) && name == "label")
                w.variantString (id == aboutItem ? owner.texts.about : owner.texts.quit);
            else if ((id == aboutItem || id == quitItem) && (name == "enabled" || name == "visible"))
                w.open (DBUS_TYPE_VARIANT, "b").boolean (true).close();
            else
            {
                dbus_message_unref (reply);
                return dbus_message_new_error (m, DBUS_ERROR_INVALID_ARGS, "No such property");
            }
            return reply;
        }
        if (is (m, menuInterface, "Event"))
        {
            const int id = r.int32();
            r.next();
            // An unknown id has no effect and still gets an empty reply.
            menuEvent (id, r.string());
            return dbus_message_new_method_return (m);
        }
        if (is (m, menuInterface, "EventGroup"))
        {
            // Known entries are acted on at once and the ids of unknown ones are returned. Clicks
            // on 1 and 7 report About to the listener and answer with a list holding 7.
            std::vector<int> unknown;
            if (r.type() == DBUS_TYPE_ARRAY)
                for (Reader events (r.it, true); events.type() == DBUS_TYPE_STRUCT; events.next())
                {
                    Reader e (events.it, true);
                    const int id = e.int32();
                    e.next();
                    if (knownEntry (id))
                        menuEvent (id, e.string());
                    else
                        unknown.push_back (id);
                }
            auto* reply = dbus_message_new_method_return (m);
            Writer w (reply);
            w.open (DBUS_TYPE_ARRAY, "i");
            for (int id : unknown)
                w.int32 (id);
            w.close();
            return reply;
        }
        if (is (m, menuInterface, "AboutToShow"))
        {
            auto* reply = dbus_message_new_method_return (m);
            // False tells the host that the layout it has is still current and need not be fetched
            // again.
            Writer (reply).boolean (false);
            return reply;
        }
        if (is (m, menuInterface, "AboutToShowGroup"))
        {
            auto* reply = dbus_message_new_method_return (m);
            Writer (reply).open (DBUS_TYPE_ARRAY, "i").close().open (DBUS_TYPE_ARRAY, "i").close();
            return reply;
        }
        return nullptr;
    }

    // Takes over a new picture or tooltip and tells the desktop.
    void takePicture()
    {
        bool icon = false, tip = false;
        {
            // Copying and clearing the flags under one lock means a picture set during this call
            // is either taken now or still marked for the next pass. The pixels are copied, not
            // moved, because setIcon() compares the next image with them.
            std::lock_guard<std::mutex> l (owner.lock);
            icon = owner.picture.iconChanged;
            tip = owner.picture.tooltipChanged;
            owner.picture.iconChanged = owner.picture.tooltipChanged = false;
            if (icon)
            {
                picture.width = owner.picture.width;
                picture.height = owner.picture.height;
                picture.argb = owner.picture.argb;
            }
            if (tip)
                picture.tooltip = owner.picture.tooltip;
        }
        // Sent after the thread's copy is up to date, so a host that asks at once gets the new
        // picture. Several changes between two passes lead to one signal.
        if (icon)
            signal (itemPath, itemInterface, "NewIcon");
        if (tip)
            signal (itemPath, itemInterface, "NewToolTip");
    }

    // Each pass takes over a new picture, handles the messages already read, then sleeps until the
    // bus, a wake or the deadline. It ends on a stop request, a lost connection or a failed poll,
    // and does not connect again.
    void loop()
    {
        while (!owner.stopping.load())
        {
            takePicture();
            // Messages already in the library's queue do not make the socket readable, so they
            // have to be handled before the poll or they would wait for the next traffic.
            while (dbus_connection_dispatch (bus) == DBUS_DISPATCH_DATA_REMAINS)
            {
            }
            if (!dbus_connection_get_is_connected (bus))
            {
                tellShown (false);
                return;
            }
            // -1 sleeps without limit, which is right when no answer is due.
            int timeout = -1;
            if (awaitingAnswer)
            {
                // Part milliseconds are cut off, so 0.6 ms left counts as expired. The value stays
                // at or below 5000 and fits an int.
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds> (answerDue - std::chrono::steady_clock::now())
                        .count();
                if (left <= 0)
                {
                    // No answer in time: another icon stands in; a late answer still counts.
                    awaitingAnswer = false;
                    tellShown (false);
                    continue;
                }
                timeout = static_cast<int> (left);
            }
            int fd = -1;
            if (!dbus_connection_get_socket (bus, &fd))
            {
                tellShown (false);
                return;
            }
            // Room to write is asked for only while something is queued. A socket is nearly always
            // writable, so asking every time would turn the loop into a busy one.
            const short out = dbus_connection_has_messages_to_send (bus) ? POLLOUT : 0;
            pollfd fds[2] = {{fd, static_cast<short> (POLLIN | out), 0}, {owner.wakeFd, POLLIN, 0}};
            // A signal handler can interrupt the poll; revents then keep their zeros and the loop
            // just starts another pass.
            if (::poll (fds, 2, timeout) < 0 && errno != EINTR)
                return;
            if ((fds[1].revents & POLLIN) != 0)
            {
                std::uint64_t n = 0;
                // Reading sets the counter back to 0, however many wakes it collected; left unread
                // it would end every later poll at once.
                [[maybe_unused]] const auto got = ::read (owner.wakeFd, &n, sizeof n);
            }
            if (fds[0].revents != 0)
                dbus_connection_read_write (bus, 0);
        }
    }
};

StatusNotifierItem::StatusNotifierItem (std::string busAddress, Texts t, Listener l)
    : address (std::move (busAddress)), texts (std::move (t)), listener (std::move (l))
{
    // Made before the thread starts, as the thread polls it. Non-blocking, so neither side can
    // hang on it; a failure leaves -1, which run() checks.
    wakeFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The listener can be called from here on, even before the constructor has returned.
    thread = std::thread ([this] { run(); });
}

StatusNotifierItem::~StatusNotifierItem()
{
    // Set before the wake, so the woken loop finds it. A wake that comes before the poll is not
    // lost, because the counter stays readable until it is read.
    stopping = true;
    wake();
    if (thread.joinable())
        thread.join();
    // Closed only after the join, as the thread uses the descriptor until it ends.
    if (wakeFd >= 0)
        ::close (wakeFd);
}

// Adds 1 to the counter, which ends the thread's poll. Wakes that come close together add up and
// cost one pass.
void StatusNotifierItem::wake()
{
    if (wakeFd < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof one);
}

void StatusNotifierItem::setIcon (const juce::Image& image, const std::string& tooltip)
{
    // Converted before the lock is taken, so the thread does not wait for the pixel work.
    auto argb = toArgb32NetworkOrder (image);
    {
        std::lock_guard<std::mutex> l (lock);
        // The bytes alone do not settle the shape: 2 by 8 and 4 by 4 pixels both make 64 bytes.
        // With equal bytes and width the height is equal too, so it needs no check. An unchanged
        // picture raises no signal.
        if (argb != picture.argb || image.getWidth() != picture.width)
        {
            picture.argb = std::move (argb);
            picture.width = image.getWidth();
            picture.height = image.getHeight();
            picture.iconChanged = true;
        }
        if (tooltip != picture.tooltip)
        {
            picture.tooltip = tooltip;
            picture.tooltipChanged = true;
        }
    }
    wake();
}

void StatusNotifierItem::run()
{
    // Lives on this thread's stack, so the bus connection is closed by the thread that used it
    // before the destructor's join returns.
    Connection c (*this);
    if (address.empty() || wakeFd < 0 || !c.open())
    {
        // Without a bus, a wake descriptor or a connection the listener is told once and the
        // thread ends; later calls of setIcon() then only store their picture.
        c.tellShown (false);
        return;
    }
    c.loop();
}
} // namespace plektra::tools::pkexec
