using System;
using KxAgent.Native;

namespace KxAgent.Link
{
    /// <summary>
    /// The shared store of an agent's region: typed values under keys, shared
    /// with every agent, kxagent.dll's <see cref="SharedValues"/> included.
    /// Keys are UTF-8; narrow texts UTF-8 (or the bytes given), wide texts
    /// UTF-16 without loss. A stored text ends at its first 0.
    /// </summary>
    /// <remarks>
    /// Results: failures throw <see cref="LinkException"/>: a getter's
    /// <see cref="LinkResult.NotFound"/> for an absent key and
    /// <see cref="LinkResult.WrongKind"/> for a value of another kind, a
    /// setter's <see cref="LinkResult.NotQueued"/> when the region is full.
    /// The Try getters return false for an absent key, as a dictionary does.
    /// Threads: any; each call holds the region's lock for a moment.
    /// </remarks>
    public sealed class LinkStore
    {
        const int NotFound = (int)LinkResult.NotFound;
        readonly LinkAgentHandle agent;

        internal LinkStore(LinkAgentHandle agent)
        {
            this.agent = agent;
        }

        /// <summary>Stores a 32-bit value under the key.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public void SetInt32(string key, int value)
        {
            Results.Check(LinkImports.KxLinkStoreSetInt32(agent, Key(key), value), "KxLinkStoreSetInt32");
        }

        /// <summary>Stores a 64-bit value under the key.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public void SetInt64(string key, long value)
        {
            Results.Check(LinkImports.KxLinkStoreSetInt64(agent, Key(key), value), "KxLinkStoreSetInt64");
        }

        /// <summary>Stores a narrow text, the string's UTF-8 bytes (null: "").</summary>
        /// <remarks>Threads: any thread.</remarks>
        public void SetText(string key, string value)
        {
            SetText(key, NarrowText.Encode(value));
        }

        /// <summary>Stores a narrow text of the bytes given (null: "").</summary>
        /// <remarks>Threads: any thread.</remarks>
        public void SetText(string key, byte[] value)
        {
            byte[] bytes = value ?? new byte[0];
            Results.Check(LinkImports.KxLinkStoreSetText(agent, Key(key), bytes, (UIntPtr)bytes.Length),
                          "KxLinkStoreSetText");
        }

        /// <summary>Stores a wide text, the string's UTF-16 units (null: "").</summary>
        /// <remarks>Threads: any thread.</remarks>
        public void SetWide(string key, string value)
        {
            string units = value ?? "";
            Results.Check(LinkImports.KxLinkStoreSetWideUtf16(agent, Key(key), units, (UIntPtr)units.Length),
                          "KxLinkStoreSetWideUtf16");
        }

        /// <summary>The key's 32-bit value.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public int GetInt32(string key)
        {
            int value;
            Results.Check(LinkImports.KxLinkStoreGetInt32(agent, Key(key), out value), "KxLinkStoreGetInt32");
            return value;
        }

        /// <summary>The key's 64-bit value.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public long GetInt64(string key)
        {
            long value;
            Results.Check(LinkImports.KxLinkStoreGetInt64(agent, Key(key), out value), "KxLinkStoreGetInt64");
            return value;
        }

        /// <summary>The key's narrow text, decoded as UTF-8.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public string GetText(string key)
        {
            return NarrowText.Decode(GetTextBytes(key));
        }

        /// <summary>The key's narrow text as bytes.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public byte[] GetTextBytes(string key)
        {
            return Results.Bytes(TextSource(key), "KxLinkStoreGetText");
        }

        /// <summary>The key's wide text.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public string GetWide(string key)
        {
            return Results.Units(WideSource(key), "KxLinkStoreGetWideUtf16");
        }

        /// <summary>
        /// The key's 32-bit value into <paramref name="value"/>; false when the key is absent.
        /// </summary>
        /// <remarks>Threads: any thread.</remarks>
        public bool TryGetInt32(string key, out int value)
        {
            return Found(LinkImports.KxLinkStoreGetInt32(agent, Key(key), out value), "KxLinkStoreGetInt32");
        }

        /// <summary>
        /// The key's 64-bit value into <paramref name="value"/>; false when the key is absent.
        /// </summary>
        /// <remarks>Threads: any thread.</remarks>
        public bool TryGetInt64(string key, out long value)
        {
            return Found(LinkImports.KxLinkStoreGetInt64(agent, Key(key), out value), "KxLinkStoreGetInt64");
        }

        /// <summary>The key's narrow text, decoded as UTF-8; false when the key is absent.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public bool TryGetText(string key, out string value)
        {
            byte[] bytes;
            bool found = Found(Results.Read(TextSource(key), out bytes), "KxLinkStoreGetText");
            value = found ? NarrowText.Decode(bytes) : null;
            return found;
        }

        /// <summary>The key's wide text; false when the key is absent.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public bool TryGetWide(string key, out string value)
        {
            return Found(Results.ReadUnits(WideSource(key), out value), "KxLinkStoreGetWideUtf16");
        }

        /// <summary>The kind of the key's value; null when the key is absent.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public ValueKind? Kind(string key)
        {
            int kind;
            if (!Found(LinkImports.KxLinkStoreKind(agent, Key(key), out kind), "KxLinkStoreKind"))
            {
                return null;
            }
            return (ValueKind)kind;
        }

        /// <summary>True when the key is in the store.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public bool Contains(string key)
        {
            int exists;
            Results.Check(LinkImports.KxLinkStoreExists(agent, Key(key), out exists), "KxLinkStoreExists");
            return exists != 0;
        }

        /// <summary>Removes the key; false when it was absent.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public bool Remove(string key)
        {
            return Found(LinkImports.KxLinkStoreRemove(agent, Key(key)), "KxLinkStoreRemove");
        }

        /// <summary>
        /// The keys beginning with <paramref name="prefix"/> (null or "": all), in the store's
        /// order.
        /// </summary>
        /// <remarks>Threads: any thread.</remarks>
        public KeyList ListKeys(string prefix = null)
        {
            LinkListHandle list;
            Results.Check(LinkImports.KxLinkStoreListKeys(agent, NarrowText.Terminated(prefix), out list),
                          "KxLinkStoreListKeys");
            return new KeyList(list);
        }

        BufferSource<byte> TextSource(string key)
        {
            byte[] bytes = Key(key);
            return (byte[] buffer, UIntPtr size, out UIntPtr needed) =>
                LinkImports.KxLinkStoreGetText(agent, bytes, buffer, size, out needed);
        }

        BufferSource<char> WideSource(string key)
        {
            byte[] bytes = Key(key);
            return (char[] buffer, UIntPtr size, out UIntPtr needed) =>
                LinkImports.KxLinkStoreGetWideUtf16(agent, bytes, buffer, size, out needed);
        }

        // True for a result of 0, false for an absent key; throws for the rest.
        static bool Found(int result, string operation)
        {
            if (result == NotFound)
            {
                return false;
            }
            Results.Check(result, operation);
            return true;
        }

        static byte[] Key(string key)
        {
            return NarrowText.Required(key, "key");
        }
    }
}
