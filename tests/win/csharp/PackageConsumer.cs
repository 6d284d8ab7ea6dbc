// A program built against the KxAgent package as nuget installed it, with
// the native DLLs from its runtimes/ folder beside it: it prints the
// versions it finds, whether a message through kxlink.dll (in a region of
// its own) and a packet of kxagent.dll came back as written.
using System;
using System.Reflection;
using KxAgent;
using KxAgent.Link;

static class PackageConsumer
{
    static void Main()
    {
        Assembly binding = typeof(LinkAgent).Assembly;
        Console.WriteLine("assembly " + ((AssemblyInformationalVersionAttribute)Attribute.GetCustomAttribute(
            binding, typeof(AssemblyInformationalVersionAttribute))).InformationalVersion);
        Console.WriteLine("kxlink.dll " + KxLink.Version);
        const string text = "to itself ✓";
        string received = "nothing";
        using (LinkAgent agent = LinkAgent.Open("kx_package_consumer_", message =>
            received = message.Packet.Command + " " + (message.Packet.ReadWide() == text ? "as sent" : "garbled"),
            "kx_package_consumer"))
        using (LinkPacket packet = new LinkPacket(5))
        {
            packet.WriteWide(text);
            agent.Post(agent.Name, packet);
            agent.Pump(5000);
        }
        Console.WriteLine("received " + received);
        using (Packet packet = new Packet(6))
        {
            packet.WriteString(text);
            Console.WriteLine("packet " + packet.Command + " " + (packet.ReadString() == text ? "as written" : "garbled"));
        }
    }
}
