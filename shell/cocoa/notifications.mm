// Notifications through the User Notifications framework: the user is asked once for permission;
// each notification carries a title and a text and nothing else. Reminders also show while the
// program is in front.

#import <UserNotifications/UserNotifications.h>

#include "cocoa_backend.hpp"

@interface VoomiShellNotificationPresenter : NSObject <UNUserNotificationCenterDelegate>
@end

@implementation VoomiShellNotificationPresenter

- (void)userNotificationCenter:(UNUserNotificationCenter*)center
       willPresentNotification:(UNNotification*)notification
         withCompletionHandler:(void (^)(UNNotificationPresentationOptions options))completionHandler {
  (void)center;
  (void)notification;
  completionHandler(UNNotificationPresentationOptionBanner | UNNotificationPresentationOptionList);
}

@end

namespace shell::cocoa {

namespace {

class UserNotifications final : public Notifications {
 public:
  // The user is asked once, as the service comes up; refused or not, requests go on being made
  // (the system drops them).
  UserNotifications() {
    if (!available()) return;
    UNUserNotificationCenter* center = [UNUserNotificationCenter currentNotificationCenter];
    presenter_ = [[VoomiShellNotificationPresenter alloc] init];
    center.delegate = presenter_;
    [center requestAuthorizationWithOptions:UNAuthorizationOptionAlert
                          completionHandler:^(BOOL granted, NSError* _Nullable error) {
                            (void)granted;
                            (void)error;
                          }];
  }

  // The notification centre exists only for a program started from its application bundle.
  static bool available() { return [[NSBundle mainBundle] bundleIdentifier] != nil; }

  // Callable from any thread, as the notification centre is.
  Status show(const std::string& title, const std::string& body) override {
    if (!available()) return fail("notifications are not available outside the application bundle");
    UNMutableNotificationContent* content = [[UNMutableNotificationContent alloc] init];
    content.title = ns_string(title);
    content.body = ns_string(body);
    UNNotificationRequest* request = [UNNotificationRequest requestWithIdentifier:[[NSUUID UUID] UUIDString]
                                                                          content:content
                                                                          trigger:nil];
    [[UNUserNotificationCenter currentNotificationCenter] addNotificationRequest:request withCompletionHandler:nil];
    return {};
  }

 private:
  VoomiShellNotificationPresenter* presenter_ = nil;
};

}  // namespace

std::unique_ptr<Notifications> make_user_notifications() { return std::make_unique<UserNotifications>(); }

}  // namespace shell::cocoa
