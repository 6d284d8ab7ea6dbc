// What the C# test programs share: checks that end the program with a
// message, a Windows child process driven line by line, a log of what a
// receiver saw that the test thread waits on, and an agent that pumps on a
// thread of its own.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Text;
using System.Threading;
using System.Threading.Tasks;
using KxAgent.Link;

namespace KxAgent.Tests
{
    internal sealed class CheckFailed : Exception
    {
        internal CheckFailed(string message) : base(message)
        {
        }
    }

    internal static class Check
    {
        static int passed;

        internal static void That(bool condition, string what)
        {
            if (!condition)
            {
                throw new CheckFailed(what);
            }
            ++passed;
        }

        internal static void Equal<T>(T expected, T actual, string what)
        {
            That(EqualityComparer<T>.Default.Equals(expected, actual),
                 what + ": expected <" + expected + ">, got <" + actual + ">");
        }

        // The LinkException that the action throws must carry the result.
        internal static void Throws(LinkResult result, Action action, string what)
        {
            try
            {
                action();
            }
            catch (LinkException e)
            {
                Equal(result, e.Result, what + " (" + e.Message + ")");
                return;
            }
            That(false, what + ": no LinkException");
        }

        internal static void Throws<E>(Action action, string what) where E : Exception
        {
            try
            {
                action();
            }
            catch (E)
            {
                ++passed;
                return;
            }
            That(false, what + ": no " + typeof(E).Name);
        }

        // Runs the test and reports it: exit code 0 when every check held.
        internal static int Run(string name, Action test)
        {
            try
            {
                test();
            }
            catch (Exception e)
            {
                Console.WriteLine(name + " FAILED after " + passed + " checks: " + e);
                return 1;
            }
            Console.WriteLine(name + ": " + passed + " checks passed");
            return 0;
        }
    }

    internal static class Hex
    {
        internal static string Of(byte[] bytes)
        {
            StringBuilder text = new StringBuilder();
            foreach (byte b in bytes)
            {
                text.Append(b.ToString("x2"));
            }
            return text.ToString();
        }

        internal static string OfUtf8(string text)
        {
            return Of(Encoding.UTF8.GetBytes(text));
        }
    }

    // A Windows program beside the test that reads one command per line and
    // answers each with one line, in UTF-8.
    internal sealed class Child : IDisposable
    {
        const int LineMilliseconds = 30000;
        readonly Process process;

        internal Child(string program, string arguments)
        {
            ProcessStartInfo start = new ProcessStartInfo(Path.Combine(AppContext.BaseDirectory, program), arguments);
            start.UseShellExecute = false;
            start.RedirectStandardInput = true;
            start.RedirectStandardOutput = true;
            start.StandardOutputEncoding = new UTF8Encoding(false);
            process = Process.Start(start);
        }

        internal int Id
        {
            get { return process.Id; }
        }

        internal void Send(string line)
        {
            process.StandardInput.WriteLine(line);
            process.StandardInput.Flush();
        }

        internal string ReadLine()
        {
            Task<string> line = process.StandardOutput.ReadLineAsync();
            Check.That(line.Wait(LineMilliseconds), "a line from the child within 30 s");
            Check.That(line.Result != null, "the child's output goes on");
            return line.Result.TrimEnd('\r');
        }

        // Sends the command and returns the child's answer.
        internal string Ask(string command)
        {
            Send(command);
            return ReadLine();
        }

        // Waits for the child to end by itself and returns its exit code.
        internal int Wait()
        {
            Check.That(process.WaitForExit(LineMilliseconds), "the child ends within 30 s");
            return process.ExitCode;
        }

        public void Dispose()
        {
            if (!process.HasExited)
            {
                process.Kill();
                process.WaitForExit();
            }
            process.Dispose();
        }
    }

    // What a receiver saw, for the test thread to wait on.
    internal sealed class Seen<T>
    {
        readonly List<T> items = new List<T>();

        internal void Add(T item)
        {
            lock (items)
            {
                items.Add(item);
                Monitor.PulseAll(items);
            }
        }

        internal int Count
        {
            get
            {
                lock (items)
                {
                    return items.Count;
                }
            }
        }

        // The first item that matches, waiting up to 20 s for it.
        internal T WaitFor(Predicate<T> match, string what)
        {
            DateTime end = DateTime.UtcNow.AddSeconds(20);
            lock (items)
            {
                for (;;)
                {
                    int at = items.FindIndex(match);
                    if (at >= 0)
                    {
                        return items[at];
                    }
                    TimeSpan left = end - DateTime.UtcNow;
                    Check.That(left > TimeSpan.Zero, "waited 20 s for " + what);
                    Monitor.Wait(items, left);
                }
            }
        }

        internal List<T> Snapshot()
        {
            lock (items)
            {
                return new List<T>(items);
            }
        }
    }

    // A kxlink agent opened and pumped on a thread of its own until Dispose,
    // which closes it there.
    internal sealed class PumpingAgent : IDisposable
    {
        readonly Thread thread;
        readonly ManualResetEventSlim opened = new ManualResetEventSlim();
        volatile bool stopping;
        Exception failure;

        internal PumpingAgent(Func<Receiver, LinkAgent> open, Receiver receiver)
        {
            thread = new Thread(() => PumpUntilStopped(open, receiver));
            thread.Start();
            opened.Wait();
            if (failure != null)
            {
                throw new CheckFailed("the pumping agent did not open: " + failure.Message);
            }
        }

        internal LinkAgent Agent { get; private set; }

        void PumpUntilStopped(Func<Receiver, LinkAgent> open, Receiver receiver)
        {
            try
            {
                Agent = open(receiver);
                opened.Set();
                while (!stopping)
                {
                    Agent.Pump(20);
                }
                Agent.Dispose();
            }
            catch (Exception e)
            {
                failure = e;
                opened.Set();
            }
        }

        public void Dispose()
        {
            stopping = true;
            thread.Join();
            if (failure != null)
            {
                throw new CheckFailed("the pumping agent failed: " + failure);
            }
        }
    }
}
