#pragma once

namespace vexa {

/// A plain-object singleton: the one T, built with T's default constructor on first use and
/// kept for the whole process (never rebuilt, never null, never destroyed, so nothing that
/// runs at exit can meet a dead instance). Derive as `class X : public vexa::Singleton<X>`;
/// if X's constructor is private, befriend `vexa::Singleton<X>`.
template <class T>
class Singleton {
  public:
    /// The one instance. First use from several threads at once is safe.
    static T& Instance() {
        static T* const _instance = new T();
        return *_instance;
    }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

  protected:
    Singleton() = default;
    virtual ~Singleton() = default;
};

}  // namespace vexa
