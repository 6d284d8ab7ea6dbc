// A C# game on kxagent.dll and kxpeer, the stand-in agent on kxlink.dll, in
// the roles of the IM client and of another start of the game: a request
// and a post to the IM client, a post from it into the inbox, a wake, and
// the shared store as an agent on kxlink.dll reads it.
using System;
using System.Threading;
using KxAgent.Link;

namespace KxAgent.Tests
{
    internal static class GameTest
    {
        const string Suffix = "csharp_game";

        static int Main()
        {
            return Check.Run("C# game on kxagent.dll beside kxpeer", Test);
        }

        static void Test()
        {
            Names();
            // The stand-in ends by itself after the request and the post.
            using (Child im = new Child("kxpeer.exe", "--as im --count 2 --reply \"300 i32:7 str:welcome\""))
            {
                Check.That(im.ReadLine().Contains("listening as kx_im_name_"), "kxpeer listens as the IM client");
                using (GameAgent game = GameAgent.Connect(Suffix))
                {
                    Check.That(game.IsConnected, "the game is connected");
                    Check.That(game.IsAlive(Peer.Im), "the IM client is alive");
                    Check.That(!game.IsAlive(Peer.Launcher), "no launcher runs");
                    Request(game, im);
                    Post(game, im);
                    Check.Equal(0, im.Wait(), "kxpeer's exit code after two packets");
                    PostFromKxpeer(game);
                    Wake(game);
                    Store(game);
                }
            }
        }

        // Connecting under a name of UTF-8 bytes, the one-game rule, and what
        // a disposed agent does.
        static void Names()
        {
            GameAgent first = GameAgent.Connect("ünï ✓");
            Check.Equal("kx_vngame_ünï ✓_name_", first.Name, "the agent name, UTF-8 both ways");
            Check.Throws<InvalidOperationException>(() => GameAgent.ConnectByProcessId(), "a second GameAgent");
            first.Dispose();
            first.Dispose();
            Check.Throws<ObjectDisposedException>(() => first.IsAlive(Peer.Im), "a disposed agent");
        }

        static void Request(GameAgent game, Child im)
        {
            using (Packet request = new Packet(300))
            using (Packet reply = new Packet())
            {
                request.WriteInt32(42);
                Check.That(game.TrySend(Peer.Im, request, reply), "kxpeer answers the request");
                Check.Equal(300, reply.Command, "the reply's command");
                Check.Equal(7, reply.ReadInt32(), "the reply's int32");
                Check.Equal("welcome", reply.ReadString(), "the reply's text");
                Check.Equal("", reply.ReadString(), "the reply has no third value");
            }
            string line = im.ReadLine();
            Check.That(line.Contains("request from kx_vngame_" + Suffix + "_name_") &&
                       line.Contains("command 300: i32:42 => reply command 300: i32:7 str:welcome"),
                       "kxpeer's line for the request: " + line);
        }

        static void Post(GameAgent game, Child im)
        {
            using (Packet post = new Packet(100))
            {
                post.WriteInt32(1);
                post.WriteInt64(-2);
                post.WriteString("héllo");
                post.WriteWideString("wide é");
                Check.That(game.TryPost(Peer.Im, post), "the post to the IM client");
                Check.That(!game.TryPost(Peer.Launcher, post), "no launcher takes a post");
            }
            string line = im.ReadLine();
            Check.That(line.Contains("post from kx_vngame_" + Suffix + "_name_") &&
                       line.Contains("command 100: i32:1 i64:-2 str:\"h\\xc3\\xa9llo\" wstr:\"wide é\""),
                       "kxpeer's line for the post: " + line);
        }

        static void PostFromKxpeer(GameAgent game)
        {
            using (Child poster = new Child("kxpeer.exe", "--post game:" + Suffix + " 200 i32:5 \"str:from kxpeer\""))
            {
                Packet message = null;
                DateTime end = DateTime.UtcNow.AddSeconds(20);
                while (!game.TryPop(out message) && DateTime.UtcNow < end)
                {
                    while (GameAgent.PumpMessage())
                    {
                    }
                    Thread.Sleep(10);
                }
                Check.That(message != null, "kxpeer's post reaches the inbox");
                using (message)
                {
                    Check.Equal(200, message.Command, "the post's command");
                    Check.Equal(5, message.ReadInt32(), "the post's int32");
                    Check.Equal("from kxpeer", message.ReadString(), "the post's text");
                }
                Check.Equal(0, poster.Wait(), "kxpeer --post's exit code");
            }
            Packet none;
            Check.That(!game.TryPop(out none) && none == null, "the inbox is empty again");
        }

        // Another start under the game's name fails and wakes this one.
        static void Wake(GameAgent game)
        {
            using (Child second = new Child("kxpeer.exe", "--as game:" + Suffix + " --timeout 1"))
            {
                Check.Equal(1, second.Wait(), "the second start finds the name held");
            }
            int wakes = 0;
            DateTime end = DateTime.UtcNow.AddSeconds(20);
            while (wakes == 0 && DateTime.UtcNow < end)
            {
                wakes = GameAgent.TakeWakes();
                Thread.Sleep(10);
            }
            Check.Equal(1, wakes, "the wake, taken before the pump");
        }

        // What the game stores, read back by the game and by an agent on
        // kxlink.dll in the same process: the same bytes and UTF-16 units.
        static void Store(GameAgent game)
        {
            SharedValues values = game.Store;
            values.SetInt32("csharp.score ✓", 1234);
            values.SetInt64("csharp.big", -5000000000L);
            values.SetString("csharp.player", "Jürgen ✓");
            values.SetWideString("csharp.title", "Café");
            Check.Equal(1234, values.GetInt32("csharp.score ✓"), "the int32 under a UTF-8 key");
            Check.Equal(-5000000000L, values.GetInt64("csharp.big"), "the int64");
            Check.Equal("Jürgen ✓", values.GetString("csharp.player"), "the narrow text");
            Check.Equal("Café", values.GetWideString("csharp.title"), "the wide text");
            Check.Equal(0, values.GetInt32("csharp.player"), "a text read as an int32");
            Check.Equal("", values.GetString("csharp.absent"), "an absent key");
            using (LinkAgent probe = LinkAgent.Open("kx_csharp_store_probe_", null))
            {
                LinkStore store = probe.Store;
                Check.Equal(1234, store.GetInt32("csharp.score ✓"), "the int32 as kxlink.dll reads it");
                Check.Equal("Jürgen ✓", store.GetText("csharp.player"), "the narrow text as kxlink.dll reads it");
                Check.Equal("Café", store.GetWide("csharp.title"), "the wide text as kxlink.dll reads it");
                store.SetWide("csharp.reply", "from kxlink");
            }
            Check.Equal("from kxlink", values.GetWideString("csharp.reply"), "kxlink.dll's wide text in the game");
            Check.That(values.Remove("csharp.reply") && !values.Contains("csharp.reply"), "the removed key");
        }
    }
}
