using System;
using KxAgent.Native;

namespace KxAgent
{
    /// <summary>
    /// The shared store of typed values under keys, as a game on kxagent.dll
    /// reaches it; every agent of the desktop sees the same store (kxlink.dll's
    /// <see cref="Link.LinkStore"/> included). Keys are UTF-8. A key holds one
    /// value of one kind; a getter of another kind gives 0 or "".
    /// </summary>
    /// <remarks>
    /// Results are kxagent.dll's: setters report nothing (a value the region
    /// cannot hold is not stored), getters give 0 or "" for an absent key.
    /// Threads: any; each call holds the region's mutex for a moment.
    /// </remarks>
    public sealed class SharedValues
    {
        readonly GameAgent agent;

        internal SharedValues(GameAgent agent)
        {
            this.agent = agent;
        }

        /// <summary>True when the key is in the store.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public bool Contains(string key)
        {
            return GameImports.SharedValueExists(Key(key));
        }

        /// <summary>Removes the key; true when it was there.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public bool Remove(string key)
        {
            return GameImports.SharedValueRemove(Key(key));
        }

        /// <summary>Stores a 32-bit value under the key.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public void SetInt32(string key, int value)
        {
            GameImports.SharedValueSetInt32(Key(key), value);
        }

        /// <summary>Stores a 64-bit value under the key.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public void SetInt64(string key, long value)
        {
            GameImports.SharedValueSetInt64(Key(key), value);
        }

        /// <summary>Stores a narrow text, the string's UTF-8 bytes (null: "").</summary>
        /// <remarks>Threads: any thread.</remarks>
        public void SetString(string key, string value)
        {
            GameImports.SharedValueSetString(Key(key), NarrowText.Terminated(value));
        }

        /// <summary>Stores a narrow text of the bytes given, up to the first 0 byte.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public void SetString(string key, byte[] value)
        {
            GameImports.SharedValueSetString(Key(key), NarrowText.Terminated(value));
        }

        /// <summary>
        /// Stores a wide text: the string goes to kxagent.dll in the ANSI code
        /// page (a character it lacks becomes '?'), which stores it as UTF-16.
        /// </summary>
        /// <remarks>Threads: any thread.</remarks>
        public void SetWideString(string key, string value)
        {
            GameImports.SharedValueSetWideString(Key(key), value);
        }

        /// <summary>The key's 32-bit value, else 0.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public int GetInt32(string key)
        {
            return GameImports.SharedValueGetInt32(Key(key));
        }

        /// <summary>The key's 64-bit value, else 0.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public long GetInt64(string key)
        {
            return GameImports.SharedValueGetInt64(Key(key));
        }

        /// <summary>The key's narrow text decoded as UTF-8, else "".</summary>
        /// <remarks>Threads: any thread.</remarks>
        public string GetString(string key)
        {
            return NarrowText.Decode(GetStringBytes(key));
        }

        /// <summary>The key's narrow text as bytes, else none.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public byte[] GetStringBytes(string key)
        {
            return NarrowText.BytesAt(GameImports.SharedValueGetString(Key(key)));
        }

        /// <summary>
        /// The key's wide text, converted by kxagent.dll to the ANSI code page
        /// (characters it lacks become spaces), else "".
        /// </summary>
        /// <remarks>Threads: any thread.</remarks>
        public string GetWideString(string key)
        {
            return NarrowText.AnsiAt(GameImports.SharedValueGetWideString(Key(key)));
        }

        byte[] Key(string key)
        {
            agent.ThrowIfDisposed();
            return NarrowText.Required(key, "key");
        }
    }
}
